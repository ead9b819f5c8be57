/*
 * Carries out graphics calls as QPainter work on a picture. The constructor opens a painter on it;
 * the setters change render hints and the world transform; the drawing calls hand paths, pens,
 * brushes and images to that painter. Transforms build up in the painter, so every later drawing
 * call goes through all the rotations and translations made since the last reset. Each call checks
 * its handle and arguments first; a missing one returns InvalidParameter, which is also kept as
 * the last status.
 */
#include "core/gdip/gdip_graphics.h"

#include <cmath>

#include "core/gdip/gdip_brush.h"
#include "core/gdip/gdip_handles.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"

namespace marquetta {

TGPGraphics::TGPGraphics(QImage* picture) {
    if (picture == nullptr || picture->isNull()) {
        lastStatus_ = InvalidParameter;
        return;
    }
    auto graphics = std::make_unique<gdip_detail::GpGraphics>(picture);
    // QPainter can fail to begin on an image, for example one whose format it cannot paint on. The
    // surface then fails at creation instead of holding an inactive painter.
    if (!graphics->painter.isActive()) {
        lastStatus_ = InvalidParameter;
        return;
    }
    handle_ = std::move(graphics);
    lastStatus_ = Ok;
}

TGPGraphics::~TGPGraphics() = default;

// Qt composites in one way only, so the qualities differ where Qt can differ:
// "high speed" draws pictures (a texture fill, a thumbnail) with the nearest
// pixel; every other quality, "assume linear" and "high quality" included,
// filters them smoothly. Gamma-correct blending has no Qt equivalent.
Status TGPGraphics::SetCompositingQuality(CompositingQuality quality) {
    // Only values from CompositingQualityDefault through CompositingQualityAssumeLinear, in enum
    // order, pass; any other value changes nothing.
    if (!handle_ || quality < CompositingQualityDefault ||
        quality > CompositingQualityAssumeLinear) {
        return Keep(lastStatus_, InvalidParameter);
    }
    // The render hint set below is what changes drawing; the stored value records the request.
    handle_->compositingQuality = quality;
    handle_->painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                   quality != CompositingQualityHighSpeed);
    return Ok;
}

// Smoothing maps to Qt's antialiasing: "anti-alias" and "high quality" (and
// the 8×8 variant, 5) draw antialiased edges; "none", "high speed" and the
// default draw hard edges.
Status TGPGraphics::SetSmoothingMode(SmoothingMode mode) {
    constexpr int kAntiAlias8x8 = 5;
    if (!handle_ || mode < SmoothingModeDefault || mode > kAntiAlias8x8) {
        return Keep(lastStatus_, InvalidParameter);
    }
    handle_->smoothingMode = mode;
    const bool antialias =
        mode == SmoothingModeAntiAlias || mode == SmoothingModeHighQuality || mode == kAntiAlias8x8;
    handle_->painter.setRenderHint(QPainter::Antialiasing, antialias);
    return Ok;
}

Status TGPGraphics::RotateWorldTransform(float angle, MatrixOrder order) {
    if (!handle_ || !std::isfinite(angle) ||
        (order != MatrixOrderPrepend && order != MatrixOrderAppend)) {
        return Keep(lastStatus_, InvalidParameter);
    }
    // With y growing downwards Qt's positive rotation is clockwise on the
    // screen. A prepended rotation acts on points before the existing transform.
    QTransform rotation;
    rotation.rotate(angle);
    const QTransform& world = handle_->painter.worldTransform();
    // In Qt's row-vector convention, rotation * world maps a point by the rotation first, which is
    // what prepending means. Example: world translates by (100, 0) and the angle is 90. Prepended,
    // the point (10, 0) turns to (0, 10) and then moves to (100, 10). Appended, it moves to (110,
    // 0) and then turns to (0, 110).
    handle_->painter.setWorldTransform(order == MatrixOrderPrepend ? rotation * world
                                                                   : world * rotation);
    return Ok;
}

Status TGPGraphics::TranslateWorldTransform(float dx, float dy, MatrixOrder order) {
    if (!handle_ || !std::isfinite(dx) || !std::isfinite(dy) ||
        (order != MatrixOrderPrepend && order != MatrixOrderAppend)) {
        return Keep(lastStatus_, InvalidParameter);
    }
    const QTransform translation = QTransform::fromTranslate(dx, dy);
    const QTransform& world = handle_->painter.worldTransform();
    // Same order rule as rotation: prepending moves points before the existing transform acts on
    // them.
    handle_->painter.setWorldTransform(order == MatrixOrderPrepend ? translation * world
                                                                   : world * translation);
    return Ok;
}

Status TGPGraphics::ResetWorldTransform() {
    if (!handle_) return Keep(lastStatus_, InvalidParameter);
    // The whole world transform goes back to the identity, whatever rotations and translations
    // were applied before.
    handle_->painter.resetTransform();
    return Ok;
}

Status TGPGraphics::Clear(ARGB color) {
    if (!handle_) return Keep(lastStatus_, InvalidParameter);
    QPainter& painter = handle_->painter;
    // save and restore keep the temporary identity transform and the Source mode from leaking into
    // later drawing. Source writes the colour, alpha included, instead of blending, so a fully
    // transparent colour empties the picture.
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The rectangle is the picture's full pixel rectangle. With the transform reset, it covers the
    // whole surface.
    painter.fillRect(handle_->surface->rect(), QColor::fromRgba(color));
    painter.restore();
    return Ok;
}

Status TGPGraphics::StrokePath(const TGPPen* pen, const TGPGraphicsPath* path) {
    if (!handle_ || pen == nullptr || pen->Handle() == nullptr || path == nullptr ||
        path->Handle() == nullptr) {
        return Keep(lastStatus_, InvalidParameter);
    }
    handle_->painter.strokePath(path->Handle()->path, pen->Handle()->pen);
    return Ok;
}

Status TGPGraphics::FillPathInterior(const TGPBrush* brush, const TGPGraphicsPath* path) {
    if (!handle_ || brush == nullptr || brush->Handle() == nullptr || path == nullptr ||
        path->Handle() == nullptr) {
        return Keep(lastStatus_, InvalidParameter);
    }
    // fillPath uses the path's own fill rule, which the path sets from its FillMode.
    handle_->painter.fillPath(path->Handle()->path, brush->Handle()->brush);
    return Ok;
}

Status TGPGraphics::DrawImageRect(const TGPImage* image, float x, float y, float width,
                                  float height) {
    if (!handle_ || image == nullptr || image->Handle() == nullptr) {
        return Keep(lastStatus_, InvalidParameter);
    }
    // The image is scaled to fill the rectangle. Whether that scaling is smooth depends on the
    // hint SetCompositingQuality set.
    handle_->painter.drawImage(QRectF(x, y, width, height), image->Handle()->picture);
    return Ok;
}

Status TGPGraphics::DrawImageI(const TGPImage* image, int x, int y) {
    if (!handle_ || image == nullptr || image->Handle() == nullptr) {
        return Keep(lastStatus_, InvalidParameter);
    }
    handle_->painter.drawImage(QPoint(x, y), image->Handle()->picture);
    return Ok;
}

Status TGPGraphics::DrawImagePointRectI(const TGPImage* image, int x, int y, int srcX, int srcY,
                                        int srcWidth, int srcHeight) {
    // Negative source sizes are refused. The source rectangle is in the image's pixels and is
    // drawn unscaled at (x, y).
    if (!handle_ || image == nullptr || image->Handle() == nullptr || srcWidth < 0 ||
        srcHeight < 0) {
        return Keep(lastStatus_, InvalidParameter);
    }
    handle_->painter.drawImage(QPoint(x, y), image->Handle()->picture,
                               QRect(srcX, srcY, srcWidth, srcHeight));
    return Ok;
}

}  // namespace marquetta
