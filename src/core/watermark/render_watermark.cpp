/*
 * Renders the plain watermark: the text turned by the settings' angle, laid out from the picture's
 * offsets, outlined and filled, with an optional logo beside it. RenderWatermark first copies the
 * untouched source into the view and then draws, so each render starts clean. DrawWatermarkBand
 * can draw on a part of a larger picture with the same result as on the whole; settings with
 * layout effects go to the effects renderer, which accepts only a whole picture.
 * WatermarkFootprint predicts the pixels a plain render can change, and falls back to the whole
 * picture whenever it cannot measure them.
 */
#include "core/watermark/render_watermark.h"

#include <QCoreApplication>
#include <QTransform>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/gdip/gdip_brush.h"
#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"
#include "core/watermark/effects_render.h"
#include "core/watermark/mark_logo.h"
#include "core/watermark/render_tools.h"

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
    // Any other format is converted to RGB32, which builds a new buffer each time.
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32 &&
        source.format() != QImage::Format_ARGB32_Premultiplied) {
        view = source.convertToFormat(QImage::Format_RGB32);
        return;
    }
    if (view.size() != source.size() || view.format() != source.format()) {
        view = QImage(source.size(), source.format());
    }
    // Counts the pixel bytes of one row, without the padding that bytesPerLine may add. With equal
    // strides, one copy of the whole buffer is enough; otherwise each row is copied on its own.
    const qsizetype rowBytes = static_cast<qsizetype>(source.width()) * source.depth() / 8;
    if (view.bytesPerLine() == source.bytesPerLine()) {
        std::memcpy(view.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
    } else {
        for (int y = 0; y < source.height(); ++y) {
            std::memcpy(view.scanLine(y), source.constScanLine(y), static_cast<size_t>(rowBytes));
        }
    }
    // Copies the resolution as well, so the view matches the source in more than its pixels.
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
    // A null picture has nothing to draw on, and that is not a failure.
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

    // The layout box is taken from the whole picture, not from the band, so the text breaks and
    // aligns the same in every band. The offsets move its corner: a 1000 × 800 picture with
    // offsets 20 and 10 gives a box at (20, 10) of 999 × 799.
    const GpRect layout{settings.OffsetX, settings.OffsetY, wholeSize.width() - 1,
                        wholeSize.height() - 1};

    RenderTools tools(picture, style, settings, 0, failure);
    TGPGraphics& graphics = tools.Graphics;
    TGPGraphicsPath& path = tools.Path;
    // Prepended before the rotation below, this shift applies after it: the text is turned about
    // the whole picture's origin and then moved into the band.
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
                           &tools.Family, FontStyleRegular, style.FontSize, layout, &tools.Format),
        [&] {
            return QCoreApplication::translate("marquetta::Render",
                                               "Cannot lay out the text at a size of %1 pixels.")
                .arg(style.FontSize);
        });
    // Made after the path, so the arrangement can use the text's measured bounds with the outline
    // included.
    const MarkLogo logo(settings, failure);
    if (logo.Active()) {
        const QRectF layoutBox(layout.X, layout.Y, layout.Width, layout.Height);
        const PlacedLogo placed = logo.Place(
            logo.Arrange(logo.Size(style.FontSize, wholeSize.width()),
                         TextBoundsOf(path, tools.Pen), layoutBox, tools.Horz, tools.Vert),
            failure);
        // Even when no picture was made, this moves the text to its place in the arrangement.
        failure.Check(DrawLogoBeforeText(graphics, placed), [] {
            return QCoreApplication::translate("marquetta::Render", "Cannot draw the logo.");
        });
        // A logo that stands alone skips the text's outline and fill.
        if (!placed.Arrangement.DrawsText) return failure.Value();
    }
    failure.Check(graphics.StrokePath(&tools.Pen, &path), [] {
        return QCoreApplication::translate("marquetta::Render", "Cannot draw the text's outline.");
    });
    if (const TGPBrush* fill = tools.Fill()) {
        failure.Check(graphics.FillPathInterior(fill, &path), [] {
            return QCoreApplication::translate("marquetta::Render", "Cannot fill the text.");
        });
    }
    return failure.Value();
}

QRect WatermarkFootprint(const WatermarkStyle& style, const RenderSettings& settings,
                         QSize pictureSize) {
    const QRect whole(QPoint(0, 0), pictureSize);
    // A cleared canvas or layout effects can change any pixel, so the whole picture is returned.
    if (settings.ClearBackground || UsesLayoutEffects(settings.Effects)) return whole;
    TGPFontFamily family(style.FontName);
    TGPStringFormat format(0, LANG_NEUTRAL);
    TGPGraphicsPath path(FillModeAlternate);
    TGPPen pen(style.BorderColor, style.BorderSize);
    // Alignment and layout follow RenderTools and DrawWatermarkBand, format flags 0 included, so
    // the measured box matches what the render lays out.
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
    QRectF mark(bounds.X, bounds.Y, bounds.Width, bounds.Height);
    FirstFailure logoFailure;
    const MarkLogo logo(settings, logoFailure);
    if (logo.Named() && !logo.Active()) return whole;
    if (logo.Active()) {
        const QRectF layoutBox(layout.X, layout.Y, layout.Width, layout.Height);
        mark = logo.Arrange(logo.Size(style.FontSize, pictureSize.width()), mark, layoutBox, horz,
                            vert)
                   .Bounds;
    }
    // A mark with no extent, such as an empty text without a logo, gives an empty rectangle.
    if (mark.width() <= 0.0 || mark.height() <= 0.0) return QRect();
    // Antialiased edges blend a pixel beyond the outline; one more for the
    // rounding of a turned outline.
    const QRectF outline = mark.adjusted(-2.0, -2.0, 2.0, 2.0);
    QTransform rotation;
    // Turns the box about the picture's origin, as the render turns its world transform, then
    // rounds it outward to whole pixels and cuts it to the picture.
    rotation.rotate(settings.Angle);
    return rotation.mapRect(outline).toAlignedRect().intersected(whole);
}

}  // namespace marquetta
