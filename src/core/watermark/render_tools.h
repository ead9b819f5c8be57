#pragma once

#include <QImage>
#include <memory>

#include "core/gdip/gdip_brush.h"
#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"
#include "core/watermark/render_failure.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// The drawing surface and tools of one render, each checked as it is made and
// in the order a render has always reported them: the surface with its
// quality and smoothing, the path, the outline's pen, the fill's brush (solid,
// or the decoded texture), the font family, the text's format with the
// placement's alignment, and the cleared canvas when the view holds one.
// Both the plain render and the render with layout effects start here, so
// they fail alike.
class RenderTools {
  public:
    RenderTools(QImage& picture, const WatermarkStyle& style, const RenderSettings& settings,
                int formatFlags, FirstFailure& failure);

    RenderTools(const RenderTools&) = delete;
    RenderTools& operator=(const RenderTools&) = delete;

    // The brush that fills the text: the texture's under a texture fill (none
    // when the texture failed), else the solid one.
    const TGPBrush* Fill() const;

    TGPGraphics Graphics;
    TGPGraphicsPath Path;
    TGPPen Pen;
    TGPSolidBrush SolidBrush;
    TGPFontFamily Family;
    TGPStringFormat Format;
    // The alignment the text is laid out with: near/near under mouse
    // placement, whatever the grid says.
    int Horz;
    int Vert;

  private:
    bool textured_;
    std::unique_ptr<TGPImage> texture_;
    std::unique_ptr<TGPTextureBrush> textureBrush_;
};

}  // namespace marquetta
