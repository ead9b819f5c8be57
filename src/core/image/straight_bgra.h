#pragma once

#include <QImage>

namespace marquetta {

// The picture as 32-bit rows in QRgb's memory order (B, G, R, A on this
// machine), its colours not premultiplied by alpha: Format_RGB32 for a
// picture without an alpha channel, Format_ARGB32 for one with it. A picture
// stored so already is returned as it is (shared, not copied); any other
// format is converted, which copies it.
QImage StraightBgra(const QImage& picture);

// True when some pixel of a StraightBgra picture is not fully opaque.
bool HasTransparentPixel(const QImage& straightBgra);

}  // namespace marquetta
