#include "gui/app/application_identity.h"

#include <QApplication>

#include "core/settings/settings_location.h"

namespace marquetta {

QIcon ApplicationIcon() {
    return QIcon::fromTheme(QLatin1String(kDesktopId),
                            QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(kDesktopId))));
}

void SetApplicationIdentity() {
    // No organisation: the per-user settings folder is then named after the
    // application alone. No display name either: it would be appended to
    // every window title.
    QApplication::setOrganizationName(QString());
    QApplication::setApplicationName(QLatin1String(kSettingsFolderName));
    QApplication::setDesktopFileName(QLatin1String(kDesktopId));
    QApplication::setWindowIcon(ApplicationIcon());
}

}  // namespace marquetta
