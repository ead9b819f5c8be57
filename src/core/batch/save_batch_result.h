#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "core/errors.h"
#include "core/export/picture_exports.h"
#include "core/image/picture_metadata.h"

namespace marquetta {

// The batch options the settings dialog holds.
struct BatchOptions {
    int FormatIndex = 0;      // 0 "*.jpg", 1 "*.jpeg", 2 "*.bmp", 3 "*.png", 4 "*.pdf"
    bool MakeBackup = false;  // "_wtm" before the extension
};

// What a written result has to tell the user: a message of its own (a PNG or
// PDF failure) and, as detail, the file and the cause.
struct BatchSaveOutcome {
    std::optional<UserMessage> Message;
    QString Detail;
    FailureKind Kind = FailureKind::Picture;
};

// Writes the stamped picture of `source` beside it, named and encoded as the
// options say. JPEG and BMP write failures (and a failing intermediate JPEG of
// a PDF) throw UserError; PNG and PDF failures come back as a message.
// `metadata` is what the result carries (none by default).
BatchSaveOutcome SaveBatchResult(const QImage& picture, const QString& source,
                                 const BatchOptions& options,
                                 const PictureMetadata& metadata = PictureMetadata());

// SaveBatchResult for a JPEG that `writeJpeg` makes, written as the format's
// JPEG (a JPEG format) or embedded (PDF). The format must have a
// WriteFromJpeg; for any other the result is not written and the outcome
// says nothing.
BatchSaveOutcome SaveBatchResultFrom(const JpegFileWriter& writeJpeg, const QString& source,
                                     const BatchOptions& options);

}  // namespace marquetta
