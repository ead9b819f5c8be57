#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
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

// DrawWatermark for a part of a larger picture: `band` holds the pixels of a
// picture of `wholeSize` from `origin` on, and receives exactly the pixels the
// whole picture's render gives there (same layout, same transform).
[[nodiscard]] std::optional<Failure> DrawWatermarkBand(QImage& band, QPoint origin, QSize wholeSize,
                                                       const WatermarkStyle& style,
                                                       const RenderSettings& settings);

// The part of a `pictureSize` picture that a render can change: every pixel
// it draws lies inside. The whole picture where the render may reach
// anywhere (a cleared background, layout effects) or cannot be laid out.
QRect WatermarkFootprint(const WatermarkStyle& style, const RenderSettings& settings,
                         QSize pictureSize);

}  // namespace marquetta
