#include "core/watermark/render_watermark.h"

#include <QCoreApplication>
#include <QTransform>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/gdip/gdip_brush.h"
#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"
#include "core/watermark/effects_render.h"
#include "core/watermark/render_failure.h"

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

std::optional<Failure> RenderWatermark(const QImage& source, QImage& view,
                                       const WatermarkStyle& style,
                                       const RenderSettings& settings) {
    RestoreCleanPicture(source, view);
    return DrawWatermark(view, style, settings);
}

std::optional<Failure> DrawWatermark(QImage& picture, const WatermarkStyle& style,
                                     const RenderSettings& settings) {
    return DrawWatermarkBand(picture, QPoint(0, 0), picture.size(), style, settings);
}

std::optional<Failure> DrawWatermarkBand(QImage& picture, QPoint origin, QSize wholeSize,
                                         const WatermarkStyle& style,
                                         const RenderSettings& settings) {
    if (picture.isNull()) return std::nullopt;
    if (UsesLayoutEffects(settings.Effects)) {
        // The effects lay out on the picture they draw on: a band of a larger
        // picture would get another layout.
        if (!origin.isNull() || picture.size() != wholeSize) {
            return Failure{
                QStringLiteral("Layout effects cannot be drawn on a part of the picture."),
                QString()};
        }
        return DrawWatermarkWithEffects(picture, style, settings);
    }
    FirstFailure failure;

    const GpRect layout{settings.OffsetX, settings.OffsetY, wholeSize.width() - 1,
                        wholeSize.height() - 1};

    TGPGraphics graphics(&picture);
    failure.Check(graphics.LastStatus(), [&] {
        return QCoreApplication::translate("marquetta::Render",
                                           "Cannot draw on the %1 × %2 picture.")
            .arg(picture.width())
            .arg(picture.height());
    });
    failure.Check(
        graphics.SetCompositingQuality(static_cast<CompositingQuality>(style.RenderQuality)), [&] {
            return QCoreApplication::translate("marquetta::Render", "Unknown render quality %1.")
                .arg(style.RenderQuality);
        });
    failure.Check(
        graphics.SetSmoothingMode(static_cast<SmoothingMode>(style.RenderSmoothing)), [&] {
            return QCoreApplication::translate("marquetta::Render", "Unknown smoothing %1.")
                .arg(style.RenderSmoothing);
        });

    TGPGraphicsPath path(FillModeAlternate);
    failure.Check(path.LastStatus(), [] {
        return QCoreApplication::translate("marquetta::Render", "Cannot make the text's path.");
    });
    TGPPen pen(style.BorderColor, style.BorderSize);
    failure.Check(pen.LastStatus(), [&] {
        return QCoreApplication::translate("marquetta::Render",
                                           "Cannot draw an outline %1 pixels wide.")
            .arg(style.BorderSize);
    });
    TGPSolidBrush solidBrush(style.InnerColor);
    failure.Check(solidBrush.LastStatus(), [] {
        return QCoreApplication::translate("marquetta::Render",
                                           "Cannot make the fill colour's brush.");
    });
    const bool textured = !settings.TextureFileName.isEmpty();
    std::unique_ptr<TGPImage> texture;
    std::unique_ptr<TGPTextureBrush> textureBrush;
    if (textured && !settings.Texture) {
        failure.Set(QCoreApplication::translate("marquetta::Render",
                                                "The texture \"%1\" has not been loaded.")
                        .arg(settings.TextureFileName));
    } else if (textured) {
        // The brush shares the decoded pixels; nothing of the texture is copied.
        texture = std::make_unique<TGPImage>(*settings.Texture);
        textureBrush = std::make_unique<TGPTextureBrush>(*texture, WrapModeTile);
        failure.Check(textureBrush->LastStatus(), [&] {
            return QCoreApplication::translate("marquetta::Render",
                                               "The texture \"%1\" holds no picture.")
                .arg(settings.TextureFileName);
        });
    }
    TGPFontFamily family(style.FontName);
    failure.Check(family.LastStatus(), [&] {
        if (family.LastStatus() == GdiplusNotInitialized) {
            return QCoreApplication::translate(
                "marquetta::Render", "No font can be used before the graphics layer has started.");
        }
        return style.FontName.isEmpty()
                   ? QCoreApplication::translate("marquetta::Render",
                                                 "No font is chosen for the watermark.")
                   : QCoreApplication::translate("marquetta::Render",
                                                 "The font \"%1\" is not installed.")
                         .arg(style.FontName);
    });
    TGPStringFormat format(0, LANG_NEUTRAL);
    failure.Check(format.LastStatus(), [] {
        return QCoreApplication::translate("marquetta::Render", "Cannot lay out the text.");
    });

    const int horz = settings.MousePlacement ? StringAlignmentNear : settings.HorzPlacement;
    const int vert = settings.MousePlacement ? StringAlignmentNear : settings.VertPlacement;
    failure.Check(format.SetAlign(static_cast<StringAlignment>(horz)), [&] {
        return QCoreApplication::translate("marquetta::Render", "Unknown horizontal placement %1.")
            .arg(horz);
    });
    failure.Check(format.SetLineAlign(static_cast<StringAlignment>(vert)), [&] {
        return QCoreApplication::translate("marquetta::Render", "Unknown vertical placement %1.")
            .arg(vert);
    });

    if (settings.ClearBackground) {
        failure.Check(graphics.Clear(style.BackgroundColor), [] {
            return QCoreApplication::translate("marquetta::Render", "Cannot clear the picture.");
        });
    }
    if (!origin.isNull()) {
        failure.Check(
            graphics.TranslateWorldTransform(static_cast<float>(-origin.x()),
                                             static_cast<float>(-origin.y()), MatrixOrderPrepend),
            [] { return QStringLiteral("Cannot place the picture's band."); });
    }
    failure.Check(
        graphics.RotateWorldTransform(static_cast<float>(settings.Angle), MatrixOrderPrepend), [&] {
            return QCoreApplication::translate("marquetta::Render",
                                               "Cannot turn the text by %1 degrees.")
                .arg(settings.Angle);
        });

    failure.Check(path.ResetPath(), [] {
        return QCoreApplication::translate("marquetta::Render", "Cannot make the text's path.");
    });
    failure.Check(
        path.AddPathString(style.WatermarkText, static_cast<int>(style.WatermarkText.size()),
                           &family, FontStyleRegular, style.FontSize, layout, &format),
        [&] {
            return QCoreApplication::translate("marquetta::Render",
                                               "Cannot lay out the text at a size of %1 pixels.")
                .arg(style.FontSize);
        });
    failure.Check(graphics.StrokePath(&pen, &path), [] {
        return QCoreApplication::translate("marquetta::Render", "Cannot draw the text's outline.");
    });
    const TGPBrush* fill =
        textured ? static_cast<const TGPBrush*>(textureBrush.get()) : &solidBrush;
    if (fill != nullptr) {
        failure.Check(graphics.FillPathInterior(fill, &path), [] {
            return QCoreApplication::translate("marquetta::Render", "Cannot fill the text.");
        });
    }
    return failure.Value();
}

QRect WatermarkFootprint(const WatermarkStyle& style, const RenderSettings& settings,
                         QSize pictureSize) {
    const QRect whole(QPoint(0, 0), pictureSize);
    if (settings.ClearBackground || UsesLayoutEffects(settings.Effects)) return whole;
    TGPFontFamily family(style.FontName);
    TGPStringFormat format(0, LANG_NEUTRAL);
    TGPGraphicsPath path(FillModeAlternate);
    TGPPen pen(style.BorderColor, style.BorderSize);
    const int horz = settings.MousePlacement ? StringAlignmentNear : settings.HorzPlacement;
    const int vert = settings.MousePlacement ? StringAlignmentNear : settings.VertPlacement;
    const GpRect layout{settings.OffsetX, settings.OffsetY, pictureSize.width() - 1,
                        pictureSize.height() - 1};
    GpRectF bounds;
    const bool measured =
        format.SetAlign(static_cast<StringAlignment>(horz)) == Ok &&
        format.SetLineAlign(static_cast<StringAlignment>(vert)) == Ok &&
        path.AddPathString(style.WatermarkText, static_cast<int>(style.WatermarkText.size()),
                           &family, FontStyleRegular, style.FontSize, layout, &format) == Ok &&
        path.GetBounds(&bounds, &pen) == Ok;
    if (!measured) return whole;
    if (bounds.Width <= 0.0f || bounds.Height <= 0.0f) return QRect();
    // Antialiased edges blend a pixel beyond the outline; one more for the
    // rounding of a turned outline.
    const QRectF outline =
        QRectF(bounds.X, bounds.Y, bounds.Width, bounds.Height).adjusted(-2.0, -2.0, 2.0, 2.0);
    QTransform rotation;
    rotation.rotate(settings.Angle);
    return rotation.mapRect(outline).toAlignedRect().intersected(whole);
}

}  // namespace marquetta
