#pragma once

#include <QImage>
#include <memory>

#include "core/gdip/gdip_base.h"

namespace marquetta {

namespace gdip_detail {
struct GpGraphics;
}

class TGPBrush;
class TGPGraphicsPath;
class TGPImage;
class TGPPen;

// A drawing surface on a picture; its coordinates are the picture's pixels.
// The picture must outlive the surface.
class TGPGraphics : public TGdiplusBase {
  public:
    explicit TGPGraphics(QImage* picture);
    ~TGPGraphics() override;

    Status SetCompositingQuality(CompositingQuality quality);
    Status SetSmoothingMode(SmoothingMode mode);
    // Turns everything drawn afterwards about the surface's origin (its top-left
    // corner); a positive angle turns clockwise on the screen.
    Status RotateWorldTransform(float angle, MatrixOrder order);
    // Moves everything drawn afterwards by (dx, dy).
    Status TranslateWorldTransform(float dx, float dy, MatrixOrder order);
    Status ResetWorldTransform();
    // The whole surface becomes `color`, whatever the transform.
    Status Clear(ARGB color);
    Status StrokePath(const TGPPen* pen, const TGPGraphicsPath* path);
    Status FillPathInterior(const TGPBrush* brush, const TGPGraphicsPath* path);
    Status DrawImageRect(const TGPImage* image, float x, float y, float width, float height);
    // Draws the image at its own size with its top-left corner at (x, y).
    Status DrawImageI(const TGPImage* image, int x, int y);
    // Draws the part (srcX, srcY, srcWidth, srcHeight) of the image, in its
    // pixels, at its own size with its top-left corner at (x, y).
    Status DrawImagePointRectI(const TGPImage* image, int x, int y, int srcX, int srcY,
                               int srcWidth, int srcHeight);

    gdip_detail::GpGraphics* Handle() const { return handle_.get(); }
    Status LastStatus() const { return lastStatus_; }

  private:
    std::unique_ptr<gdip_detail::GpGraphics> handle_;
    Status lastStatus_ = Ok;
};

}  // namespace marquetta
