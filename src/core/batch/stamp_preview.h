#pragma once

#include <QImage>
#include <optional>

#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/errors.h"
#include "core/image/picture_metadata.h"

namespace marquetta {

// One source as the job's run would stamp it, with nothing written.
struct StampPreview {
    QImage Picture;
    // Why the run would not stamp it as shown (the mark could not be drawn).
    std::optional<Failure> Problem;
};

// Draws the mark with the run's own step onto `decoded`, the source as the
// run decodes it (LoadDecodedPicture with InputOptionsOfJob). A random
// placement is drawn anew for every file of a run, so the preview shows the
// style's own place.
StampPreview PreviewStamp(DecodedPicture decoded, const PlannedFile& file, const StampJob& job);

}  // namespace marquetta
