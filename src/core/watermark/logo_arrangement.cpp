/*
 * Works out how large a logo is drawn and where the logo and the text go within one mark.
 * LogoSizeFor turns the chosen unit into a height (pixels, or percent of the em size) or a width
 * (percent of the picture). It then keeps the logo's natural aspect for the other side.
 * ArrangeMark either aligns a lone logo in the layout rectangle, or builds a row or column of
 * logo, gap and text and aligns that whole box where the text stood. It then returns the logo's
 * rectangle, the text's shift and the bounds of both. Nothing is kept between calls.
 */
#include "core/watermark/logo_arrangement.h"

#include <algorithm>
#include <cmath>

#include "core/gdip/gdip_types.h"

namespace marquetta {

namespace {

// Share of the free space before the box for near, centre and far, as the
// text's own layout gives it.
qreal Share(int alignment) {
    if (alignment == StringAlignmentCenter) return 0.5;
    if (alignment == StringAlignmentFar) return 1.0;
    return 0.0;
}

// Rounds to the nearest pixel and never goes below one, so 0.4 gives 1 rather than an empty side.
int Whole(double pixels) {
    return std::max(1, static_cast<int>(std::lround(pixels)));
}

// The start of a box of `length` that keeps to `alignment` where a box from
// `start` of `reference` length lies.
qreal Aligned(qreal start, qreal reference, qreal length, int alignment) {
    // Example: start 10, reference 100, length 40, centred gives 10 + 60 × 0.5 = 40; a box longer
    // than the reference gets a negative offset and overhangs.
    return start + (reference - length) * Share(alignment);
}

}  // namespace

QSize LogoSizeForWidth(double width, QSizeF natural) {
    if (natural.isEmpty()) return {};
    // Example: width 50 with natural 200×100 gives 50×25; the empty check keeps a zero natural
    // width out of the division.
    return {Whole(width), Whole(width * natural.height() / natural.width())};
}

QSize LogoSizeFor(LogoSizeUnit unit, double size, QSizeF natural, double emSize, int pictureWidth) {
    if (natural.isEmpty()) return {};
    const auto forHeight = [&](double height) {
        return QSize(Whole(height * natural.width() / natural.height()), Whole(height));
    };
    switch (unit) {
        case LogoSizeUnit::Pixels:
            return forHeight(size);
        case LogoSizeUnit::TextHeight:
            // `size` is a percent of the em size: 150 with emSize 20 gives a height of 30.
            return forHeight(size / 100.0 * emSize);
        case LogoSizeUnit::PictureWidth:
            return LogoSizeForWidth(size / 100.0 * pictureWidth, natural);
    }
    // Reached only for a value outside the enum's members.
    return {};
}

MarkArrangement ArrangeMark(const LogoGeometry& geometry) {
    MarkArrangement mark;
    const QSizeF logo(geometry.LogoSize);
    const QRectF& text = geometry.TextBounds;
    // An empty text box counts as no text, so such a logo is placed alone whatever its position.
    const bool beside = geometry.Position != LogoPosition::Alone && !text.isEmpty();
    if (!beside) {
        const QRectF& layout = geometry.Layout;
        const QPointF corner(
            std::round(Aligned(layout.left(), layout.width(), logo.width(), geometry.Horz)),
            std::round(Aligned(layout.top(), layout.height(), logo.height(), geometry.Vert)));
        mark.Logo = QRectF(corner, logo);
        mark.Bounds = mark.Logo;
        mark.DrawsText = false;
        return mark;
    }

    const qreal gap = geometry.Gap;
    const bool row =
        geometry.Position == LogoPosition::Left || geometry.Position == LogoPosition::Right;
    // Example: a row with a 40×40 logo, gap 10 and a 100×20 text gives a 150×40 box.
    const QSizeF whole =
        row ? QSizeF(logo.width() + gap + text.width(), std::max(logo.height(), text.height()))
            : QSizeF(std::max(logo.width(), text.width()), logo.height() + gap + text.height());
    // Continuing: text at (200, 50) centred both ways gives x = 200 + (100 − 150) × 0.5 = 175 and
    // y = 50 + (20 − 40) × 0.5 = 40.
    const QPointF corner(Aligned(text.left(), text.width(), whole.width(), geometry.Horz),
                         Aligned(text.top(), text.height(), whole.height(), geometry.Vert));
    // The text's and the logo's top-left corners, relative to the mark's.
    QPointF logoAt;
    QPointF textAt;
    switch (geometry.Position) {
        case LogoPosition::Left:
            // For the example: logo at (0, 0), text at (50, 10) within the box.
            logoAt = {0, (whole.height() - logo.height()) / 2};
            textAt = {logo.width() + gap, (whole.height() - text.height()) / 2};
            break;
        case LogoPosition::Right:
            textAt = {0, (whole.height() - text.height()) / 2};
            logoAt = {text.width() + gap, (whole.height() - logo.height()) / 2};
            break;
        case LogoPosition::Above:
            logoAt = {(whole.width() - logo.width()) / 2, 0};
            textAt = {(whole.width() - text.width()) / 2, logo.height() + gap};
            break;
        case LogoPosition::Below:
            textAt = {(whole.width() - text.width()) / 2, 0};
            logoAt = {(whole.width() - logo.width()) / 2, text.height() + gap};
            break;
        case LogoPosition::Alone:
            break;
    }
    const QPointF logoCorner = corner + logoAt;
    mark.Logo = QRectF(QPointF(std::round(logoCorner.x()), std::round(logoCorner.y())), logo);
    // For the example: (175 + 50 − 200, 40 + 10 − 50) = (25, 0); unlike the logo, this shift is
    // not rounded.
    mark.TextShift = corner + textAt - text.topLeft();
    // Taken from the rounded logo, so it can differ from `whole` by the rounding.
    mark.Bounds = mark.Logo | text.translated(mark.TextShift);
    return mark;
}

}  // namespace marquetta
