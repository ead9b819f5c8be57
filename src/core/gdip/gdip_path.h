#pragma once

#include <QString>
#include <memory>

#include "core/gdip/gdip_base.h"

namespace marquetta {

namespace gdip_detail {
struct GpPath;
}

class TGPFontFamily;
class TGPPen;
class TGPStringFormat;

class TGPGraphicsPath : public TGdiplusBase {
  public:
    explicit TGPGraphicsPath(FillMode fillMode);
    ~TGPGraphicsPath() override;

    Status ResetPath();
    // Adds the outlines of the first `length` UTF-16 code units of `text` (all
    // of it when negative), laid out in `layoutRect`: word-wrapped to its width
    // (a word longer than a line breaks anywhere), aligned by `format`, at an
    // em size in pixels.
    Status AddPathString(const QString& text, int length, const TGPFontFamily* family,
                         std::int32_t style, float emSize, const GpRect& layoutRect,
                         const TGPStringFormat* format);

    // The smallest rectangle that holds the path as `pen` strokes it (the
    // outline's half width and its mitred corners included), or the path's
    // own outline without a pen. An empty path has an empty rectangle.
    Status GetBounds(GpRectF* bounds, const TGPPen* pen);

    gdip_detail::GpPath* Handle() const { return handle_.get(); }
    Status LastStatus() const { return lastStatus_; }

  private:
    std::unique_ptr<gdip_detail::GpPath> handle_;
    Status lastStatus_ = Ok;
};

}  // namespace marquetta
