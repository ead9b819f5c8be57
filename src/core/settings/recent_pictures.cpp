/*
 * Keeps the recently opened pictures as a list of cleaned absolute paths: adding and removing
 * return new lists, which are stored as numbered keys in a section of their own.
 */
#include "core/settings/recent_pictures.h"

#include <QDir>

namespace marquetta {

namespace {

const QString kRecentSection = QStringLiteral("RecentPictures");

QString KeyOf(int index) {
    // Keys count from one: index 0 is Picture1.
    return QStringLiteral("Picture%1").arg(index + 1);
}

}  // namespace

QStringList AddRecentPicture(const QStringList& recent, const QString& fileName) {
    const QString cleaned = QDir::cleanPath(fileName);
    // The new name goes first; an equal earlier entry is skipped, and the loop stops at
    // kRecentPictureCount entries, so the oldest entry beyond that is dropped.
    QStringList added{cleaned};
    for (const QString& entry : recent) {
        if (added.size() == kRecentPictureCount) break;
        if (entry != cleaned) added << entry;
    }
    return added;
}

QStringList RemoveRecentPicture(const QStringList& recent, const QString& fileName) {
    QStringList kept = recent;
    kept.removeAll(QDir::cleanPath(fileName));
    return kept;
}

QStringList ReadRecentPictures(const IniContent& settings) {
    QStringList recent;
    for (int index = 0; index < kRecentPictureCount; ++index) {
        const QString entry =
            QDir::cleanPath(settings.ReadString(kRecentSection, KeyOf(index), QString()));
        // Every key is read even after an empty one, so a gap in the numbering does not end the
        // list.
        if (entry.isEmpty() || !QDir::isAbsolutePath(entry) || recent.contains(entry)) continue;
        recent << entry;
    }
    return recent;
}

void WriteRecentPictures(IniWrites& settings, const QStringList& recent,
                         const QStringList& stored) {
    if (recent.isEmpty() && stored.isEmpty()) return;
    for (int index = 0; index < kRecentPictureCount; ++index)
        settings.WriteString(kRecentSection, KeyOf(index),
                             index < recent.size() ? recent[index] : QString());
}

}  // namespace marquetta
