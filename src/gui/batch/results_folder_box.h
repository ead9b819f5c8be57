#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace marquetta {

// "Results: beside the sources / in this folder: ..." of the batch settings:
// two choices, the folder's field and its choose button, which is enabled
// with the field only while the folder is chosen.
class ResultsFolderBox : public QWidget {
    Q_OBJECT
  public:
    explicit ResultsFolderBox(QWidget* parent = nullptr);

    // The folder the results go to; empty when they go beside the sources.
    QString OutputFolder() const;
    // "in this folder:" is chosen.
    bool InFolder() const;

    QLabel* Caption = nullptr;
    QRadioButton* Beside = nullptr;
    QRadioButton* InThisFolder = nullptr;
    QLineEdit* Folder = nullptr;
    QPushButton* Choose = nullptr;
};

}  // namespace marquetta
