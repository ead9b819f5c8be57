#include <QApplication>

#include "gui/app/frm_main.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Marquetta"));
    marquetta::TFrmMain window;
    window.show();
    return QApplication::exec();
}
