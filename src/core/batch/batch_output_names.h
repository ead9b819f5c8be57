#pragma once

#include <QString>
#include <optional>

namespace marquetta {

// The output formats of a batch run, numbered as the batch dialog's choices.
enum class BatchFormat { Jpg = 0, Jpeg = 1, Bmp = 2, Png = 3, Pdf = 4 };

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

}  // namespace marquetta
