/*
 * Draws one copy of a mark, either straight onto a surface or onto a small transparent sprite that
 * covers only the area the mark touches. DrawMarkSprite sets up a surface whose origin is the
 * area's corner, prepends the placement, and then draws through DrawMarkParts, the same code used
 * for direct drawing.
 */
#include "core/watermark/mark_sprite.h"

#include "core/gdip/gdip_graphics.h"
#include "core/watermark/mark_logo.h"
#include "core/watermark/mark_placement.h"

namespace marquetta {

QImage DrawMarkSprite(const MarkPaint& paint, const MarkPlacement& placement, const QRect& area) {
    QImage sprite(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (sprite.isNull()) return sprite;
    sprite.fill(Qt::transparent);
    // Each step failed already on the picture itself, where the render
    // reports it; here a failed step only draws less, as it does there.
    TGPGraphics graphics(&sprite);
    graphics.SetCompositingQuality(paint.Quality);
    graphics.SetSmoothingMode(paint.Smoothing);
    // Prepended before the placement, so it applies last: a point is placed on the picture, then
    // moved into the sprite's own coordinates.
    graphics.TranslateWorldTransform(static_cast<float>(-area.x()), static_cast<float>(-area.y()),
                                     MatrixOrderPrepend);
    placement.PrependTo(graphics);
    DrawMarkParts(graphics, paint);
    return sprite;
}

Status DrawMarkParts(TGPGraphics& graphics, const MarkPaint& paint) {
    Status status = Ok;
    const auto keep = [&status](Status next) {
        if (status == Ok) status = next;
    };
    if (paint.Logo != nullptr) {
        keep(DrawLogoBeforeText(graphics, *paint.Logo));
        // A logo that stands alone ends the mark before the text's outline and fill.
        if (!paint.Logo->Arrangement.DrawsText) return status;
    }
    keep(graphics.StrokePath(paint.Outline, paint.Path));
    if (paint.Fill != nullptr) keep(graphics.FillPathInterior(paint.Fill, paint.Path));
    return status;
}

}  // namespace marquetta
