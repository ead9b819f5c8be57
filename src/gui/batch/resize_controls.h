#pragma once

#include <QWidget>

#include "core/settings/resize_setting.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace marquetta {

// "Resize: Original size / Fit within W × H / Long edge N": how results are
// sized. The lengths of the mode not chosen are kept, and greyed.
class ResizeControls : public QWidget {
    Q_OBJECT
  public:
    explicit ResizeControls(QWidget* parent = nullptr);

    ResizeChoice Choice() const;
    // Shows `choice` without telling Changed.
    void SetChoice(const ResizeChoice& choice);

    QLabel* Label = nullptr;
    QComboBox* Mode = nullptr;
    QSpinBox* Width = nullptr;
    QSpinBox* Height = nullptr;
    QSpinBox* LongEdge = nullptr;

  Q_SIGNALS:
    // The user changed the mode or a length.
    void Changed();

  private:
    void EnableLengths();
};

}  // namespace marquetta
