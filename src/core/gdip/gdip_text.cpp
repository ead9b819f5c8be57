/*
 * Creates font families and string formats. A family gets a handle only when the GUI application
 * exists and Qt knows the name. A format always gets a handle, and its two alignments can be
 * changed afterwards, within the valid range.
 */
#include "core/gdip/gdip_text.h"

#include <QFontDatabase>

#include "core/gdip/gdip_handles.h"
#include "core/gdip/gdip_startup.h"

namespace marquetta {

TGPFontFamily::TGPFontFamily(const QString& name) {
    // Qt's font database needs the GUI application object; without it there
    // are no fonts to find.
    if (!HasGuiApplication()) {
        lastStatus_ = GdiplusNotInitialized;
        return;
    }
    // The empty name is refused before Qt is asked. Both cases give FontFamilyNotFound and a null
    // handle.
    if (name.isEmpty() || !QFontDatabase::hasFamily(name)) {
        lastStatus_ = FontFamilyNotFound;
        return;
    }
    handle_ = std::make_unique<gdip_detail::GpFontFamily>();
    handle_->name = name;
    lastStatus_ = Ok;
}

TGPFontFamily::~TGPFontFamily() = default;

TGPStringFormat::TGPStringFormat(std::int32_t formatFlags, std::uint16_t language) {
    handle_ = std::make_unique<gdip_detail::GpStringFormat>();
    handle_->flags = formatFlags;
    // Flags and language are stored as given, without checks.
    handle_->language = language;
    lastStatus_ = Ok;
}

TGPStringFormat::~TGPStringFormat() = default;

namespace {

bool IsAlignment(StringAlignment alignment) {
    // Accepts alignments from Near through Far in enum order. The setters leave the stored
    // alignment unchanged for anything else and keep InvalidParameter.
    return alignment >= StringAlignmentNear && alignment <= StringAlignmentFar;
}

}  // namespace

Status TGPStringFormat::SetAlign(StringAlignment alignment) {
    if (!handle_ || !IsAlignment(alignment)) return Keep(lastStatus_, InvalidParameter);
    handle_->align = alignment;
    return Ok;
}

Status TGPStringFormat::SetLineAlign(StringAlignment alignment) {
    if (!handle_ || !IsAlignment(alignment)) return Keep(lastStatus_, InvalidParameter);
    handle_->lineAlign = alignment;
    return Ok;
}

}  // namespace marquetta
