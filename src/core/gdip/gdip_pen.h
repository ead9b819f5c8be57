#pragma once

#include <memory>

#include "core/gdip/gdip_base.h"

namespace marquetta {

namespace gdip_detail {
struct GpPen;
}

// A pen whose width is in world units (pixels of the surface before any
// transform). Corners are mitred, as outlined text should look.
class TGPPen : public TGdiplusBase {
  public:
    TGPPen(ARGB color, float width);
    ~TGPPen() override;

    gdip_detail::GpPen* Handle() const { return handle_.get(); }
    Status LastStatus() const { return lastStatus_; }

  private:
    std::unique_ptr<gdip_detail::GpPen> handle_;
    Status lastStatus_ = Ok;
};

}  // namespace marquetta
