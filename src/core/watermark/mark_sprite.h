#pragma once

#include <QImage>
#include <QRect>

#include "core/gdip/gdip_types.h"

namespace marquetta {

class TGPBrush;
class TGPGraphicsPath;
class TGPPen;
struct MarkPlacement;

// What one copy of the mark is drawn with. The fill may be missing (a texture
// that failed); the outline is drawn all the same.
struct MarkPaint {
    const TGPGraphicsPath* Path = nullptr;
    const TGPPen* Outline = nullptr;
    const TGPBrush* Fill = nullptr;
    CompositingQuality Quality = CompositingQualityHighQuality;
    SmoothingMode Smoothing = SmoothingModeAntiAlias;
};

// The mark as `placement` puts it on a picture, drawn once onto a transparent
// picture that holds `area` of the picture's coordinates, to be stamped over a
// picture or made into a shadow.
QImage DrawMarkSprite(const MarkPaint& paint, const MarkPlacement& placement, const QRect& area);

}  // namespace marquetta
