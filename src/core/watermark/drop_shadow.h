#pragma once

#include <QImage>

#include "core/gdip/gdip_types.h"

namespace marquetta {

inline constexpr int kLargestShadowBlur = 50;
// A shadow further from its mark than any picture is wide or tall.
inline constexpr int kFurthestShadow = 10000;
constexpr bool ShadowOffsetFits(int offset) {
    return offset >= -kFurthestShadow && offset <= kFurthestShadow;
}

// The shadow of a mark drawn on a transparent picture: the mark's coverage in
// `colour` (its opacity scaled by the coverage), blurred over `blurRadius`
// pixels. The result is `blurRadius` pixels larger than `mark` on every side,
// so that its top-left corner lies at the mark's less the radius. The work
// grows with the mark's size and the radius, never with a picture's.
QImage BlurredShadow(const QImage& mark, int blurRadius, ARGB colour);

}  // namespace marquetta
