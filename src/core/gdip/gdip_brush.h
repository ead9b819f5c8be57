#pragma once

#include <memory>

#include "core/gdip/gdip_base.h"

namespace marquetta {

namespace gdip_detail {
struct GpBrush;
}

class TGPImage;

// A brush of any kind; the two concrete brushes below make one.
class TGPBrush : public TGdiplusBase {
  public:
    ~TGPBrush() override;

    gdip_detail::GpBrush* Handle() const { return handle_.get(); }
    Status LastStatus() const { return lastStatus_; }

  protected:
    TGPBrush() = default;
    std::unique_ptr<gdip_detail::GpBrush> handle_;
    Status lastStatus_ = Ok;
};

class TGPSolidBrush : public TGPBrush {
  public:
    explicit TGPSolidBrush(ARGB color);
};

// Repeats a picture in both directions. The tiles start at the surface's
// origin and turn with the surface's world transform, so a rotated text shows a
// rotated texture.
class TGPTextureBrush : public TGPBrush {
  public:
    TGPTextureBrush(const TGPImage& image, WrapMode wrapMode);
};

}  // namespace marquetta
