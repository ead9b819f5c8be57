#pragma once

#include <QImage>
#include <optional>

#include "core/errors.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// Whether any layout effect changes the drawing. With none, a render is the
// plain one, pixel for pixel.
bool UsesLayoutEffects(const LayoutEffects& effects);

// The render with layout effects: a size relative to the picture, rotation
// about the text's centre, a tiled mark and a drop shadow. The same style
// values and the same failures as the plain render; bad effect values fail
// with a message and leave their effect out.
[[nodiscard]] std::optional<Failure> DrawWatermarkWithEffects(QImage& picture,
                                                              const WatermarkStyle& style,
                                                              const RenderSettings& settings);

}  // namespace marquetta
