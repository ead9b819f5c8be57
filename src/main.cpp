#include <QApplication>

#include "core/gdip/gdip_startup.h"
#include "gui/app/frm_main.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Marquetta"));
    const marquetta::GdiplusSession graphics;
    marquetta::TFrmMain window;
    window.show();
    return QApplication::exec();
}
