#include "core/gdip/gdip_pen.h"

#include <cmath>

#include "core/gdip/gdip_handles.h"

namespace marquetta {

namespace {

// GDI+ mitres corners up to ten times the half width before it bevels them;
// Qt's default of two would blunt the sharp corners of letters like "A" and "V".
constexpr qreal kMiterLimit = 10.0;

}  // namespace

TGPPen::TGPPen(ARGB color, float width) {
    if (!std::isfinite(width) || width < 0.0f) {
        lastStatus_ = InvalidParameter;
        return;
    }
    handle_ = std::make_unique<gdip_detail::GpPen>();
    QPen& pen = handle_->pen;
    pen.setColor(QColor::fromRgba(color));
    // A width of 0 stays a one-pixel hairline, as a zero-width pen draws in GDI+.
    pen.setWidthF(width);
    pen.setCosmetic(false);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(kMiterLimit);
    pen.setCapStyle(Qt::FlatCap);
    lastStatus_ = Ok;
}

TGPPen::~TGPPen() = default;

}  // namespace marquetta
