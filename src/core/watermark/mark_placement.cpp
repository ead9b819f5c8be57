/*
 * Places one copy of a mark: Transform maps it for measuring, and PrependTo applies the same
 * mapping to a surface for drawing.
 */
#include "core/watermark/mark_placement.h"

#include "core/gdip/gdip_graphics.h"

namespace marquetta {

QTransform MarkPlacement::Transform() const {
    QTransform rotation;
    rotation.rotate(Angle);
    // Points pass through left to right: Angle 90 with Pivot (10, 0) takes (20, 0) to (10, 10).
    return QTransform::fromTranslate(-Pivot.x(), -Pivot.y()) * rotation *
           QTransform::fromTranslate(Pivot.x() + Shift.x(), Pivot.y() + Shift.y());
}

// The steps are prepended in reverse, so the last one prepended, the -Pivot shift, acts first, as
// in Transform.
Status MarkPlacement::PrependTo(TGPGraphics& graphics) const {
    const QPointF to = Pivot + Shift;
    Status status = graphics.TranslateWorldTransform(
        static_cast<float>(to.x()), static_cast<float>(to.y()), MatrixOrderPrepend);
    if (status == Ok) status = graphics.RotateWorldTransform(Angle, MatrixOrderPrepend);
    if (status == Ok) {
        status = graphics.TranslateWorldTransform(
            static_cast<float>(-Pivot.x()), static_cast<float>(-Pivot.y()), MatrixOrderPrepend);
    }
    return status;
}

QRect MarkPlacement::Area(const QRectF& markBounds) const {
    constexpr qreal kAntialiasReach = 2.0;
    return Transform()
        .mapRect(markBounds)
        .adjusted(-kAntialiasReach, -kAntialiasReach, kAntialiasReach, kAntialiasReach)
        .toAlignedRect();
}

}  // namespace marquetta
