/*
 * Ties a render to its logo. The constructor keeps the settings' decoded picture only when it
 * belongs to the very file the settings name and has no problem; any other case is reported
 * through the render's FirstFailure, and the logo is left out. A render then sizes the logo from
 * the text's em size or a width, arranges it against the measured text bounds, and places it,
 * which makes the picture at its drawn size. DrawLogoBeforeText draws that picture and shifts the
 * world transform so that the text drawn next lands beside it, so the logo must be drawn before
 * the text.
 */
#include "core/watermark/mark_logo.h"

#include <QCoreApplication>

#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/watermark/logo_picture.h"

namespace marquetta {

QRectF TextBoundsOf(TGPGraphicsPath& path, const TGPPen& pen) {
    GpRectF bounds;
    // A pen without a handle is left out, so the bounds then cover the bare glyphs without the
    // outline's width.
    path.GetBounds(&bounds, pen.Handle() != nullptr ? &pen : nullptr);
    return {bounds.X, bounds.Y, bounds.Width, bounds.Height};
}

MarkLogo::MarkLogo(const RenderSettings& settings, FirstFailure& failure)
    : effects_(settings.Effects), named_(!settings.Effects.LogoFile.isEmpty()) {
    if (!named_) return;
    // A picture decoded for another file name counts as not loaded, so a stale logo is never drawn
    // for the current setting.
    if (!settings.Logo || settings.Logo->FileName() != effects_.LogoFile) {
        failure.Set(
            QCoreApplication::translate("marquetta::Render", "The logo \"%1\" has not been loaded.")
                .arg(effects_.LogoFile));
        return;
    }
    if (!settings.Logo->Problem().isEmpty()) {
        failure.Set(settings.Logo->Problem());
        return;
    }
    picture_ = settings.Logo;
}

QSize MarkLogo::Size(double emSize, int pictureWidth) const {
    return LogoSizeFor(effects_.LogoSizeIn, effects_.LogoSize, picture_->NaturalSize(), emSize,
                       pictureWidth);
}

QSize MarkLogo::SizeForWidth(double width) const {
    return LogoSizeForWidth(width, picture_->NaturalSize());
}

bool MarkLogo::Alone() const {
    return effects_.LogoAt == LogoPosition::Alone;
}

MarkArrangement MarkLogo::Arrange(QSize logoSize, const QRectF& textBounds, const QRectF& layout,
                                  int horz, int vert) const {
    LogoGeometry geometry;
    geometry.Position = effects_.LogoAt;
    geometry.LogoSize = logoSize;
    geometry.Gap = effects_.LogoGap;
    geometry.Horz = horz;
    geometry.Vert = vert;
    geometry.TextBounds = textBounds;
    geometry.Layout = layout;
    return ArrangeMark(geometry);
}

PlacedLogo MarkLogo::Place(const MarkArrangement& arrangement, FirstFailure& failure) const {
    const QSize size = arrangement.Logo.size().toSize();
    // Opacity is held in percent: 40 becomes 0.4.
    PlacedLogo placed{arrangement, picture_->AtSize(size, effects_.LogoOpacity / 100.0)};
    // The arrangement is returned even without a picture, so the text still takes its place beside
    // the logo's empty space.
    if (placed.Picture.isNull()) {
        failure.Set(
            QCoreApplication::translate(
                "marquetta::Render", "The logo would be %1 × %2 pixels, more than %3 megapixels.")
                .arg(size.width())
                .arg(size.height())
                .arg(kLargestLogoPixels / 1'000'000));
    }
    return placed;
}

Status DrawLogoBeforeText(TGPGraphics& graphics, const PlacedLogo& logo) {
    const QRectF& at = logo.Arrangement.Logo;
    Status status = Ok;
    if (!logo.Picture.isNull()) {
        const TGPImage picture(logo.Picture);
        status =
            graphics.DrawImageRect(&picture, static_cast<float>(at.x()), static_cast<float>(at.y()),
                                   static_cast<float>(at.width()), static_cast<float>(at.height()));
    }
    const QPointF shift = logo.Arrangement.TextShift;
    const Status moved = graphics.TranslateWorldTransform(
        static_cast<float>(shift.x()), static_cast<float>(shift.y()), MatrixOrderPrepend);
    // Both steps are tried; a failure to draw the image is returned before a failure to shift.
    return status != Ok ? status : moved;
}

}  // namespace marquetta
