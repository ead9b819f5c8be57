#pragma once

#include <QMainWindow>

namespace marquetta {

// The main window.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
};

}  // namespace marquetta
