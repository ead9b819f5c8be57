/*
 * Draws the mark onto the decoded pixels themselves, then returns those pixels with any drawing
 * problem; nothing is written.
 */
#include "core/batch/stamp_preview.h"

#include "core/batch/draw_stamp.h"

namespace marquetta {

StampPreview PreviewStamp(DecodedPicture decoded, const PlannedFile& file, const StampJob& job) {
    DrawnStamp drawn = DrawStamp(decoded.Pixels, decoded.Metadata, file, job.Style, job.Settings);
    return {std::move(decoded.Pixels), std::move(drawn.Problem)};
}

}  // namespace marquetta
