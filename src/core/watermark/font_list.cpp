/*
 * Builds the font list from Qt's font database and picks the entry to start with.
 * PreferredFontName only returns a name spelled as it is in the list it is given.
 */
#include "core/watermark/font_list.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>

namespace marquetta {

namespace {

// "Family [foundry]" becomes "Family". A name that does not end in ']', or whose " [" is at index
// 0, is kept whole.
QString WithoutFoundry(const QString& family) {
    const qsizetype bracket = family.lastIndexOf(QStringLiteral(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

// Matches without regard to case and returns the list's own spelling, or an empty string when the
// name is not there.
QString FindName(const QStringList& names, const QString& name) {
    for (const QString& candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
    return {};
}

}  // namespace

QStringList InstalledFontNames() {
    QStringList names{QStringLiteral("Default")};
    for (const QString& family : QFontDatabase::families()) {
        const QString name = WithoutFoundry(family);
        // Skips names the database cannot resolve, and repeats that differ only in case, such as
        // one family from two foundries.
        if (!QFontDatabase::hasFamily(name) || !FindName(names, name).isEmpty()) continue;
        names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QString PreferredFontName(const QStringList& names) {
    const QString arial = QStringLiteral("Arial");
    if (QFontDatabase::hasFamily(arial)) {
        const QString found = FindName(names, arial);
        if (!found.isEmpty()) return found;
    }
    const QString substitute = QFontInfo(QFont(arial)).family();
    if (substitute.isEmpty() || !QFontDatabase::hasFamily(substitute)) return {};
    return FindName(names, substitute);
}

}  // namespace marquetta
