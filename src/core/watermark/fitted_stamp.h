#pragma once

#include <QImage>
#include <optional>

#include "core/image/fit_size.h"
#include "core/watermark/text_variables.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// The window's picture saved shrunk: `clean` shrunk to fit within `box`,
// then the mark drawn on it at that size, its text filled in from `source`
// with the shrunk size, as a batch result of the same picture has it.
// Nothing when the box leaves the picture as it is: the view's own render is
// the result then. A mark that cannot be drawn whole is drawn as far as it
// can be, as the view shows it.
std::optional<QImage> StampedFitted(const QImage& clean, FitBox box, WatermarkStyle style,
                                    RenderSettings settings, TextVariableSource source);

}  // namespace marquetta
