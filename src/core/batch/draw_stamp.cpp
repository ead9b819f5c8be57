/*
 * Fills in one planned file's text variables, then draws the mark onto the decoded picture; style
 * and settings arrive by value, so the caller's copies stay unfilled.
 */
#include "core/batch/draw_stamp.h"

#include "core/watermark/render_watermark.h"
#include "core/watermark/text_variables.h"

namespace marquetta {

DrawnStamp DrawStamp(QImage& picture, const PictureMetadata& metadata, const PlannedFile& file,
                     WatermarkStyle style, RenderSettings settings) {
    DrawnStamp drawn;
    drawn.TextNote = PrepareWatermarkText(style, settings,
                                          {file.Source, picture.size(), metadata, file.Position});
    drawn.Problem = DrawWatermark(picture, style, settings);
    return drawn;
}

}  // namespace marquetta
