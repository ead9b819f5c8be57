#pragma once

#include <cstdint>

#include "core/gdip/gdip_types.h"

namespace marquetta {

// The "Render quality" menu items carry tags 1, 2, 3 for low, medium and high.
// Medium is the assume-linear mode, not the gamma-corrected one.
constexpr std::int32_t CompositingQualityFromTag(int tag) {
    switch (tag) {
        case 1:
            return CompositingQualityHighSpeed;
        case 2:
            return CompositingQualityAssumeLinear;
        case 3:
            return CompositingQualityHighQuality;
        default:
            return CompositingQualityHighQuality;
    }
}

// The "Smooth" menu items carry tags 1, 2, 3 for none, antialias and high.
constexpr std::int32_t SmoothingModeFromTag(int tag) {
    switch (tag) {
        case 1:
            return SmoothingModeNone;
        case 2:
            return SmoothingModeAntiAlias;
        case 3:
            return SmoothingModeHighQuality;
        default:
            return SmoothingModeAntiAlias;
    }
}

}  // namespace marquetta
