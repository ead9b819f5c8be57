#include "core/settings/settings_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace marquetta {

QString PerUserSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QLatin1String(kSettingsFolderName) + QLatin1Char('/') +
           QLatin1String(kSettingsFileName);
}

QString SettingsFileLocation(const QString& programFolder) {
    const QDir folder(programFolder);
    const QFileInfo beside(folder.filePath(QLatin1String(kSettingsFileName)));
    // The access check, not the permission bits: it also tells a read-only
    // file system, and it answers for root as the kernel will.
    const bool existingWritable = beside.isFile() && beside.isWritable();
    const bool installed = QFileInfo::exists(folder.filePath(QLatin1String(kInstalledTreeMarker)));
    const bool folderWritable =
        QFileInfo(programFolder).isDir() && QFileInfo(programFolder).isWritable();
    if (existingWritable || (folderWritable && !installed))
        return QDir::cleanPath(beside.absoluteFilePath());

    const QString perUser = PerUserSettingsFile();
    QDir().mkpath(QFileInfo(perUser).path());
    return perUser;
}

}  // namespace marquetta
