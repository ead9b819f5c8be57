/*
 * Maps each JPEG result mode to a fixed name and a translatable batch dialog label through one
 * table. The table's row order sets the order of both the name list and the dialog items, so the
 * two lists line up with each other.
 */
#include "core/export/jpeg_results.h"

#include <QCoreApplication>

namespace marquetta {

namespace {

struct JpegResultsRow {
    JpegResults Mode;
    const char* Name;
    const char* DialogItem;
};

// Adding a mode needs only a row here. The first row also gives the name returned for a mode that
// no row holds.
constexpr JpegResultsRow kModes[] = {
    {JpegResults::Reencode, "reencode",
     QT_TRANSLATE_NOOP("marquetta::Batch", "Re-encode at quality 100")},
    {JpegResults::Exact, "exact",
     QT_TRANSLATE_NOOP("marquetta::Batch", "Exact: untouched areas kept bit for bit")},
    {JpegResults::KeepQuality, "keep",
     QT_TRANSLATE_NOOP("marquetta::Batch", "Keep the source's quality")},
};

}  // namespace

QString JpegResultsName(JpegResults mode) {
    for (const JpegResultsRow& row : kModes) {
        if (row.Mode == mode) return QLatin1String(row.Name);
    }
    return QLatin1String(kModes[0].Name);
}

std::optional<JpegResults> JpegResultsByName(const QString& name) {
    for (const JpegResultsRow& row : kModes) {
        // The match ignores case, so "Exact" and "EXACT" both give Exact. An unknown name gives
        // nothing rather than a default mode.
        if (name.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0) return row.Mode;
    }
    return std::nullopt;
}

QStringList JpegResultsNames() {
    QStringList names;
    for (const JpegResultsRow& row : kModes) names << QLatin1String(row.Name);
    return names;
}

QStringList JpegResultsDialogItems() {
    QStringList items;
    for (const JpegResultsRow& row : kModes)
        items << QCoreApplication::translate("marquetta::Batch", row.DialogItem);
    return items;
}

}  // namespace marquetta
