#pragma once

#include <QImage>

#include "core/watermark/watermark_style.h"

namespace marquetta {

// One full render: `view` becomes a copy of `source` (its buffer is reused when
// the size allows) and the watermark is drawn over it. The layout rectangle is
// the picture's own size less one pixel, so the result depends only on the
// picture, the style and the settings, never on how a window displays it.
void RenderWatermark(const QImage& source, QImage& view, const WatermarkStyle& style,
                     const RenderSettings& settings);

}  // namespace marquetta
