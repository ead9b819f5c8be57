#pragma once

#include <QString>

#include "core/settings/ini_file.h"
#include "core/watermark/drop_shadow.h"
#include "core/watermark/tiled_mark.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// The layout and effects are stored in a section of their own, so that a
// settings file of the original layout ("Options" only) is untouched by them
// and reads as all of them off.
inline const QString kLayoutEffectsSection = QStringLiteral("LayoutEffects");

// The values each stored effect may take, as the render takes them; a value
// beyond them is forced in.
struct EffectLimits {
    static constexpr double RelativeSizeMinimum = 1.0;
    static constexpr double RelativeSizeMaximum = 100.0;
    static constexpr double RelativeSizeStart = 10.0;
    static constexpr int RelativeSizeDecimals = 2;
    static constexpr int TileGapMinimum = 0;
    static constexpr int TileGapMaximum = kLargestTileGap;
    static constexpr int ShadowOffsetMinimum = -kFurthestShadow;
    static constexpr int ShadowOffsetMaximum = kFurthestShadow;
    static constexpr int ShadowBlurMinimum = 0;
    static constexpr int ShadowBlurMaximum = kLargestShadowBlur;
};

// What the settings file holds of the layout and effects: the effects, and
// the relative size that its field keeps while the relative size is off.
struct StoredLayoutEffects {
    LayoutEffects Effects;
    double RelativeSizeValue = EffectLimits::RelativeSizeStart;
};

// A missing key, or one without a value of its kind, gives the effect's
// default: a file without the section gives exactly LayoutEffects{}.
StoredLayoutEffects ReadLayoutEffects(const IniContent& settings);
// Every key of the section, whether on or off.
void WriteLayoutEffects(IniWrites& writes, const StoredLayoutEffects& stored);

// A multi-line text on one settings line: "\" becomes "\\" and a line break
// "\n"; reading undoes it.
QString EscapeLineBreaks(const QString& text);
QString UnescapeLineBreaks(const QString& text);

}  // namespace marquetta
