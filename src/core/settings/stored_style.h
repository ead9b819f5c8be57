#pragma once

#include "core/settings/ini_file.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// Everything a batch render needs besides the picture and its random placement.
struct BatchStyle {
    WatermarkStyle Style;
    RenderSettings Settings;
};

// The style the window would have after reading `settings`: a key that is
// present is read as the window reads it (5 when it holds no integer, forced
// into its spin edit's range, an angle beyond a full turn either way reset to
// 0), a missing one takes the window's start value. The keys beside the
// controls (StyleKeys) give the font, the placement cell, the render quality
// and smoothing and the texture; without them the font is left empty (the
// caller chooses one), the placement is centre/centre, the quality high, the
// smoothing anti-alias and the fill solid. The texture is named, not decoded.
// The layout and effects come from their own section: all off without it.
BatchStyle StyleFromSettings(const IniContent& settings);

}  // namespace marquetta
