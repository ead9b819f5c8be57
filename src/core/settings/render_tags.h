#pragma once

#include <cstdint>

#include "core/gdip/gdip_types.h"

namespace marquetta {

// The "Render quality" menu items carry tags 1, 2, 3 for low, medium and high;
// the settings file stores the tag. Medium is the assume-linear mode, not the
// gamma-corrected one.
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

// The tag of the menu item that stands for a compositing quality; a mode no
// item offers counts as high.
constexpr int TagOfCompositingQuality(std::int32_t quality) {
    switch (quality) {
        case CompositingQualityHighSpeed:
            return 1;
        case CompositingQualityAssumeLinear:
            return 2;
        default:
            return 3;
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

// The tag of the menu item that stands for a smoothing mode; a mode no item
// offers counts as antialias.
constexpr int TagOfSmoothingMode(std::int32_t smoothing) {
    switch (smoothing) {
        case SmoothingModeNone:
            return 1;
        case SmoothingModeHighQuality:
            return 3;
        default:
            return 2;
    }
}

}  // namespace marquetta
