#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace marquetta {

// How a stamped JPEG source is written when its result is a JPEG (or a PDF,
// which embeds that JPEG).
enum class JpegResults {
    // Decoded, drawn on and written whole at quality 100 (baseline, 4:2:0).
    Reencode,
    // Quality-100 tables (all ones) with the source's sampling: a block the
    // mark does not touch holds the source's dequantised coefficients, so it
    // decodes to exactly the source's pixels; touched blocks hold the stamped
    // pixels encoded at quality 100.
    Exact,
    // The source's own tables and sampling: untouched blocks are copied as
    // they are, touched ones are encoded with the source's tables.
    KeepQuality,
};

// The mode's name on the command line and in the settings file:
// "reencode", "exact", "keep".
QString JpegResultsName(JpegResults mode);
// The mode of a name (any case), or nothing.
std::optional<JpegResults> JpegResultsByName(const QString& name);
// The names, in the order of the modes.
QStringList JpegResultsNames();
// The batch dialog's items, in the order of the modes.
QStringList JpegResultsDialogItems();

}  // namespace marquetta
