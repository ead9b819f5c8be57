#pragma once

#include <QImage>
#include <QRect>

#include "core/gdip/gdip_types.h"

namespace marquetta {

class TGPBrush;
class TGPGraphics;
class TGPGraphicsPath;
class TGPPen;
struct MarkPlacement;
struct PlacedLogo;

// What one copy of the mark is drawn with. The fill may be missing (a texture
// that failed); the outline is drawn all the same.
struct MarkPaint {
    const TGPGraphicsPath* Path = nullptr;
    const TGPPen* Outline = nullptr;
    const TGPBrush* Fill = nullptr;
    CompositingQuality Quality = CompositingQualityHighQuality;
    SmoothingMode Smoothing = SmoothingModeAntiAlias;
    // The logo drawn with the text as one mark, and where the text goes
    // beside it; none: the text alone.
    const PlacedLogo* Logo = nullptr;
};

// Draws the mark with the surface's transform: the logo, then the text's
// outline and fill unless the logo stands alone. Every step is tried; the
// first failure is returned.
Status DrawMarkParts(TGPGraphics& graphics, const MarkPaint& paint);

// The mark as `placement` puts it on a picture, drawn once onto a transparent
// picture that holds `area` of the picture's coordinates, to be stamped over a
// picture or made into a shadow.
QImage DrawMarkSprite(const MarkPaint& paint, const MarkPlacement& placement, const QRect& area);

}  // namespace marquetta
