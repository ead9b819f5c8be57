/*
 * Builds vector paths for text. A path owns a QPainterPath and the fill mode chosen when it was
 * created. AddPathString appends laid-out glyph outlines, and GetBounds measures the result with
 * or without a pen's stroke. The fill rule is set again after each change here that can replace
 * it, so filling follows the constructor's mode.
 */
#include "core/gdip/gdip_path.h"

#include <QPainterPathStroker>

#include "core/gdip/gdip_handles.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"
#include "core/gdip/text_outline.h"

namespace marquetta {

namespace {

Qt::FillRule ToFillRule(FillMode mode) {
    // Any mode other than Winding maps to odd-even; the constructor accepts only these two.
    return mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill;
}

}  // namespace

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode) {
    if (fillMode != FillModeAlternate && fillMode != FillModeWinding) {
        lastStatus_ = InvalidParameter;
        return;
    }
    handle_ = std::make_unique<gdip_detail::GpPath>();
    handle_->fillMode = fillMode;
    handle_->path.setFillRule(ToFillRule(fillMode));
    lastStatus_ = Ok;
}

TGPGraphicsPath::~TGPGraphicsPath() = default;

Status TGPGraphicsPath::ResetPath() {
    if (!handle_) return Keep(lastStatus_, InvalidParameter);
    handle_->path.clear();
    // The rule is applied again after clearing so the emptied path keeps its mode.
    handle_->path.setFillRule(ToFillRule(handle_->fillMode));
    return Ok;
}

Status TGPGraphicsPath::AddPathString(const QString& text, int length, const TGPFontFamily* family,
                                      std::int32_t style, float emSize, const GpRect& layoutRect,
                                      const TGPStringFormat* format) {
    // Writing the size check as !(emSize > 0) refuses NaN as well as zero and negative sizes.
    if (!handle_ || family == nullptr || family->Handle() == nullptr || !(emSize > 0.0f)) {
        return Keep(lastStatus_, InvalidParameter);
    }
    // The length is clamped to the text. For "Hello", 3 keeps "Hel", 10 keeps all five units, and
    // a negative length keeps all.
    const qsizetype count = length < 0 ? text.size() : std::min<qsizetype>(length, text.size());
    gdip_detail::TextBlock block;
    block.family = family->Handle()->name;
    block.style = style;
    block.emSize = emSize;
    block.layout = layoutRect;
    // Without a usable format the block keeps its default alignment and wrapping.
    if (format != nullptr && format->Handle() != nullptr) {
        block.align = format->Handle()->align;
        block.lineAlign = format->Handle()->lineAlign;
        // Wrapping stays on unless the format carries the NoWrap flag.
        block.wrap = (format->Handle()->flags & StringFormatFlagsNoWrap) == 0;
    }
    QPainterPath glyphs = gdip_detail::TextOutline(text.left(count), block);
    handle_->path.addPath(glyphs);
    // addPath takes over the added path's rule; the path's own mode decides.
    handle_->path.setFillRule(ToFillRule(handle_->fillMode));
    return Ok;
}

Status TGPGraphicsPath::GetBounds(GpRectF* bounds, const TGPPen* pen) {
    if (!handle_ || bounds == nullptr || (pen != nullptr && pen->Handle() == nullptr)) {
        return Keep(lastStatus_, InvalidParameter);
    }
    const QPainterPath& path = handle_->path;
    QRectF rect = path.boundingRect();
    // An empty path is not stroked, so it reports its own empty bounding rectangle.
    if (pen != nullptr && !path.isEmpty()) {
        QPen stroke = pen->Handle()->pen;
        // A zero-width pen draws a hairline one pixel wide.
        if (stroke.widthF() <= 0) stroke.setWidthF(1.0);
        // The stroker's outline includes the half width and the mitred corners, and is joined with
        // the path's own rectangle. Example: a line from (0, 0) to (10, 0) with a 4-wide pen and
        // flat caps gives x 0 to 10 and y −2 to 2.
        rect = rect.united(QPainterPathStroker(stroke).createStroke(path).boundingRect());
    }
    *bounds = GpRectF{static_cast<float>(rect.x()), static_cast<float>(rect.y()),
                      static_cast<float>(rect.width()), static_cast<float>(rect.height())};
    return Ok;
}

}  // namespace marquetta
