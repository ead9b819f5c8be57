#include "core/watermark/render_watermark.h"

#include <cstring>
#include <memory>

#include "core/gdip/gdip_brush.h"
#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"

namespace marquetta {

namespace {

// Makes `view` an exact copy of `source`, reusing its pixel buffer when the
// size and format already match: a render runs on every keystroke, and a fresh
// allocation of a large photo costs more than the copy itself.
void RestoreCleanPicture(const QImage& source, QImage& view) {
    if (source.isNull()) {
        view = QImage();
        return;
    }
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32 &&
        source.format() != QImage::Format_ARGB32_Premultiplied) {
        view = source.convertToFormat(QImage::Format_RGB32);
        return;
    }
    if (view.size() != source.size() || view.format() != source.format()) {
        view = QImage(source.size(), source.format());
    }
    const qsizetype rowBytes = static_cast<qsizetype>(source.width()) * source.depth() / 8;
    if (view.bytesPerLine() == source.bytesPerLine()) {
        std::memcpy(view.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
    } else {
        for (int y = 0; y < source.height(); ++y) {
            std::memcpy(view.scanLine(y), source.constScanLine(y), static_cast<size_t>(rowBytes));
        }
    }
    view.setDotsPerMeterX(source.dotsPerMeterX());
    view.setDotsPerMeterY(source.dotsPerMeterY());
}

}  // namespace

void RenderWatermark(const QImage& source, QImage& view, const WatermarkStyle& style,
                     const RenderSettings& settings) {
    RestoreCleanPicture(source, view);
    DrawWatermark(view, style, settings);
}

void DrawWatermark(QImage& picture, const WatermarkStyle& style, const RenderSettings& settings) {
    if (picture.isNull()) return;

    const GpRect layout{settings.OffsetX, settings.OffsetY, picture.width() - 1,
                        picture.height() - 1};

    TGPGraphics graphics(&picture);
    graphics.SetCompositingQuality(static_cast<CompositingQuality>(style.RenderQuality));
    graphics.SetSmoothingMode(static_cast<SmoothingMode>(style.RenderSmoothing));

    TGPGraphicsPath path(FillModeAlternate);
    TGPPen pen(style.BorderColor, style.BorderSize);
    TGPSolidBrush solidBrush(style.InnerColor);
    std::unique_ptr<TGPImage> texture;
    std::unique_ptr<TGPTextureBrush> textureBrush;
    if (!settings.TextureFileName.isEmpty()) {
        texture = std::make_unique<TGPImage>(settings.TextureFileName, false);
        textureBrush = std::make_unique<TGPTextureBrush>(*texture, WrapModeTile);
    }
    TGPFontFamily family(style.FontName);
    TGPStringFormat format(0, LANG_NEUTRAL);

    if (settings.MousePlacement) {
        format.SetAlign(StringAlignmentNear);
        format.SetLineAlign(StringAlignmentNear);
    } else {
        format.SetAlign(static_cast<StringAlignment>(settings.HorzPlacement));
        format.SetLineAlign(static_cast<StringAlignment>(settings.VertPlacement));
    }

    if (settings.ClearBackground) graphics.Clear(style.BackgroundColor);
    graphics.RotateWorldTransform(static_cast<float>(settings.Angle), MatrixOrderPrepend);

    path.ResetPath();
    path.AddPathString(style.WatermarkText, static_cast<int>(style.WatermarkText.size()), &family,
                       FontStyleRegular, style.FontSize, layout, &format);
    graphics.StrokePath(&pen, &path);
    if (textureBrush) {
        graphics.FillPathInterior(textureBrush.get(), &path);
    } else {
        graphics.FillPathInterior(&solidBrush, &path);
    }
}

}  // namespace marquetta
