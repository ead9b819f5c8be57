#pragma once

#include <QPainterPath>
#include <QString>

#include "core/gdip/gdip_types.h"

namespace marquetta::gdip_detail {

struct TextBlock {
    QString family;
    std::int32_t style = FontStyleRegular;
    float emSize = 0.0f;
    GpRect layout;
    StringAlignment align = StringAlignmentNear;
    StringAlignment lineAlign = StringAlignmentNear;
    // Lines break at the rectangle's width; without, only at line breaks.
    bool wrap = true;
};

// The glyph outlines of `text` laid out in the block's rectangle. Glyphs come
// from the font's design outlines without hinting, so the same text gives the
// same path on every display and without one.
QPainterPath TextOutline(const QString& text, const TextBlock& block);

}  // namespace marquetta::gdip_detail
