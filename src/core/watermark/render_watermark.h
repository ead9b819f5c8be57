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

// The drawing half of a render, straight onto `picture` (which must be RGB32
// or ARGB32): for a caller that has no use for the clean picture afterwards,
// such as a batch that writes each result and moves on. Gives the same pixels
// as RenderWatermark from a clean copy.
void DrawWatermark(QImage& picture, const WatermarkStyle& style, const RenderSettings& settings);

}  // namespace marquetta
