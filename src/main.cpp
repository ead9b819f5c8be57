#include <QApplication>

#include "core/gdip/gdip_startup.h"
#include "gui/app/application_identity.h"
#include "gui/app/frm_main.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    marquetta::SetApplicationIdentity();
    const marquetta::GdiplusSession graphics;
    marquetta::TFrmMain window;
    window.show();
    return QApplication::exec();
}
