#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include "core/gdip/gdip_types.h"

namespace marquetta {

class TGPGraphics;

// Where one copy of the text's path goes on the picture: turned by `Angle`
// degrees (clockwise on the screen) about `Pivot`, then moved by `Shift`.
struct MarkPlacement {
    float Angle = 0.0f;
    QPointF Pivot;
    QPointF Shift;

    QTransform Transform() const;
    // Puts the placement before the surface's current world transform, so
    // that the path is placed first and the surface's own transform follows.
    Status PrependTo(TGPGraphics& graphics) const;
    // The whole pixels that the placed mark can touch, given the path's
    // bounds with its outline; antialiasing reaches one pixel further.
    QRect Area(const QRectF& markBounds) const;
};

}  // namespace marquetta
