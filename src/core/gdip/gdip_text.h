#pragma once

#include <QString>
#include <memory>

#include "core/gdip/gdip_base.h"

namespace marquetta {

namespace gdip_detail {
struct GpFontFamily;
struct GpStringFormat;
}  // namespace gdip_detail

// An installed font family. A name that is not installed (or the empty name)
// gives a null handle, and text added with it draws nothing.
class TGPFontFamily : public TGdiplusBase {
  public:
    explicit TGPFontFamily(const QString& name);
    ~TGPFontFamily() override;

    gdip_detail::GpFontFamily* Handle() const { return handle_.get(); }
    Status LastStatus() const { return lastStatus_; }

  private:
    std::unique_ptr<gdip_detail::GpFontFamily> handle_;
    Status lastStatus_ = Ok;
};

// How text sits in its layout rectangle: along the line (SetAlign) and the
// lines across the rectangle (SetLineAlign).
class TGPStringFormat : public TGdiplusBase {
  public:
    TGPStringFormat(std::int32_t formatFlags, std::uint16_t language);
    ~TGPStringFormat() override;

    Status SetAlign(StringAlignment alignment);
    Status SetLineAlign(StringAlignment alignment);

    gdip_detail::GpStringFormat* Handle() const { return handle_.get(); }
    Status LastStatus() const { return lastStatus_; }

  private:
    std::unique_ptr<gdip_detail::GpStringFormat> handle_;
    Status lastStatus_ = Ok;
};

}  // namespace marquetta
