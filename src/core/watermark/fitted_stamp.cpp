/*
 * Shrinks a clean picture to fit a box, then draws the watermark on the shrunk copy, with its text
 * variables filled in from the shrunk size.
 */
#include "core/watermark/fitted_stamp.h"

#include "core/image/fitted_picture.h"
#include "core/watermark/render_watermark.h"

namespace marquetta {

std::optional<QImage> StampedFitted(const QImage& clean, FitBox box, WatermarkStyle style,
                                    RenderSettings settings, TextVariableSource source) {
    if (FittedSize(clean.size(), box) == clean.size()) return std::nullopt;
    QImage picture = FittedPicture(clean, box);
    source.PictureSize = picture.size();
    // Both results are dropped, so whatever part of the mark could be drawn stays on the picture.
    static_cast<void>(PrepareWatermarkText(style, settings, source));
    static_cast<void>(DrawWatermark(picture, style, settings));
    return picture;
}

}  // namespace marquetta
