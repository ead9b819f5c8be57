#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/batch/output_formats.h"

namespace marquetta {

// The name a batch result is based on: the source itself, or with "_wtm"
// before its extension when a backup is wanted ("beach.jpg" becomes
// "beach_wtm.jpg", "scan" becomes "scan_wtm").
QString BatchBaseName(const QString& source, bool makeBackup);

// The files one batch step writes. `intermediateJpeg` is set only for PDF: the
// stamped JPEG the PDF embeds, which stays beside it.
struct BatchOutputs {
    QString result;
    QString intermediateJpeg;
};

// The files written for `source` in the format with the dialog's index
// `formatIndex`; nothing for an index that names no format. Both JPEG choices
// write ".jpg".
std::optional<BatchOutputs> BatchOutputNames(const QString& source, int formatIndex,
                                             bool makeBackup);

// The same from the name the results are based on: BatchBaseName of the
// source, or its place under an output folder.
std::optional<BatchOutputs> OutputNamesOfBase(const QString& base, int formatIndex);

// The files a batch step really leaves on the disk for `source`, its results
// based on `base`: the result and, for PDF, the stamped JPEG beside it,
// except where that JPEG would be the source itself (a temporary one is
// embedded instead). Empty for an index that names no format.
QStringList FilesWritten(const QString& source, const QString& base, int formatIndex);

}  // namespace marquetta
