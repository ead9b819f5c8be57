#pragma once

#include <QImage>
#include <optional>

#include "core/errors.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// One full render: `view` becomes a copy of `source` (its buffer is reused when
// the size allows) and the watermark is drawn over it. The layout rectangle is
// the picture's own size less one pixel, so the result depends only on the
// picture, the style and the settings, never on how a window displays it.
//
// Returns the first failure, naming what failed (a font family that is not
// installed, a texture that was not loaded, ...), or nothing when the whole
// watermark was drawn. After a failure the picture holds what could still be
// drawn: the clean picture, and the outline when only the fill failed.
[[nodiscard]] std::optional<Failure> RenderWatermark(const QImage& source, QImage& view,
                                                     const WatermarkStyle& style,
                                                     const RenderSettings& settings);

// The drawing half of a render, straight onto `picture` (which must be RGB32
// or ARGB32): for a caller that has no use for the clean picture afterwards,
// such as a batch that writes each result and moves on. Gives the same pixels
// as RenderWatermark from a clean copy, and the same failures.
[[nodiscard]] std::optional<Failure> DrawWatermark(QImage& picture, const WatermarkStyle& style,
                                                   const RenderSettings& settings);

}  // namespace marquetta
