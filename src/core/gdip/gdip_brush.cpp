/*
 * Builds the two brush kinds. Each constructor either puts a Qt brush in a new handle and records
 * Ok, or leaves the handle null and records the status that says why.
 */
#include "core/gdip/gdip_brush.h"

#include "core/gdip/gdip_handles.h"
#include "core/gdip/gdip_image.h"

namespace marquetta {

TGPBrush::~TGPBrush() = default;

TGPSolidBrush::TGPSolidBrush(ARGB color) {
    handle_ = std::make_unique<gdip_detail::GpBrush>();
    handle_->brush = QBrush(QColor::fromRgba(color));
    lastStatus_ = Ok;
}

TGPTextureBrush::TGPTextureBrush(const TGPImage& image, WrapMode wrapMode) {
    // An image that failed to load has a null handle, so this is checked before its picture is
    // touched. An empty picture is refused as well.
    if (image.Handle() == nullptr || image.Handle()->picture.isNull()) {
        lastStatus_ = InvalidParameter;
        return;
    }
    // Only plain tiling is needed; mirrored tiles and clamping are not drawn.
    if (wrapMode != WrapModeTile) {
        lastStatus_ = NotImplemented;
        return;
    }
    handle_ = std::make_unique<gdip_detail::GpBrush>();
    handle_->brush = QBrush(image.Handle()->picture);
    lastStatus_ = Ok;
}

}  // namespace marquetta
