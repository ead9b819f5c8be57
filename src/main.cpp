#include <QApplication>
#include <QTimer>

#include "core/gdip/gdip_startup.h"
#include "gui/app/application_identity.h"
#include "gui/app/frm_main.h"
#include "gui/app/startup_files.h"
#include "gui/app/translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    marquetta::SetApplicationIdentity();
    marquetta::InstallTranslations(QLocale::system());
    const marquetta::GdiplusSession graphics;
    // What is left of the arguments once the toolkit took its own options.
    const QStringList files = marquetta::StartupFiles(argc, argv);
    marquetta::TFrmMain window;
    window.show();
    // From the event loop, so that the window is up before a message about
    // the files is shown over it.
    QTimer::singleShot(0, &window,
                       [&window, files] { marquetta::OpenStartupFiles(window, files); });
    return QApplication::exec();
}
