#include <QApplication>

#include "core/gdip/gdip_startup.h"
#include "gui/app/application_identity.h"
#include "gui/app/frm_main.h"
#include "gui/app/translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    marquetta::SetApplicationIdentity();
    marquetta::InstallTranslations(QLocale::system());
    const marquetta::GdiplusSession graphics;
    marquetta::TFrmMain window;
    window.show();
    return QApplication::exec();
}
