#include "gui/app/frm_main.h"

namespace marquetta {

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Marquetta 1.2 Free"));
    setMinimumSize(800, 500);
}

}  // namespace marquetta
