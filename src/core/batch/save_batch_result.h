#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "core/batch/failure_effect.h"
#include "core/batch/output_folder.h"
#include "core/batch/output_quality.h"
#include "core/errors.h"
#include "core/export/picture_exports.h"
#include "core/image/picture_metadata.h"

namespace marquetta {

// The batch options the settings dialog holds.
struct BatchOptions {
    int FormatIndex = 0;      // the batch dialog's index (BatchFormat)
    bool MakeBackup = false;  // "_wtm" before the extension
    // Under an output folder, made as needed; beside the source when empty.
    ResultPlace Place = {};
    // The quality of the formats that take one (lossy WebP, AVIF).
    int OutputQuality = kDefaultOutputQuality;
};

// A written result's failure, if any, and what it does to the window's run:
// a failure told in the format's own message (PNG, PDF) does what the
// format's row says; any other (a JPEG or BMP writer's, a PDF's intermediate
// JPEG's) ends the run.
struct BatchSaveOutcome {
    std::optional<Failure> Problem;
    FailureEffect Effect = FailureEffect::EndsRun;
};

// Writes the stamped picture of `source` beside it (or at its place under an
// output folder), named and encoded as the options say. `metadata` is what the result carries (none
// by default).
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
