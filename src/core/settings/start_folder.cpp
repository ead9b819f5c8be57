/*
 * Picks the folder the dialogs start in. That is the program folder when it is writable and not
 * installed, else the pictures folder, else home. Each is returned with native separators.
 */
#include "core/settings/start_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/settings/settings_location.h"

namespace marquetta {

QString DialogStartFolder(const QString& programFolder) {
    const QFileInfo folder(programFolder);
    const bool installed =
        QFileInfo::exists(QDir(programFolder).filePath(QLatin1String(kInstalledTreeMarker)));
    // The access check answers for a read-only file system and for root.
    if (folder.isDir() && folder.isWritable() && !installed)
        return QDir::toNativeSeparators(QDir::cleanPath(folder.absoluteFilePath()));
    // writableLocation may return an empty text, or a folder that does not exist. Both cases fall
    // through to home.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QDir::toNativeSeparators(pictures);
    return QDir::toNativeSeparators(QDir::homePath());
}

}  // namespace marquetta
