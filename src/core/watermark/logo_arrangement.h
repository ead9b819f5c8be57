#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include "core/watermark/logo_kinds.h"

namespace marquetta {

// The logo's size in whole pixels, its aspect kept: `size` in `unit` (see
// LogoSizeUnit), `emSize` being the text's font size in pixels. At least one
// pixel each way; an empty natural size gives an empty size.
QSize LogoSizeFor(LogoSizeUnit unit, double size, QSizeF natural, double emSize, int pictureWidth);

// The logo's size for a width in pixels, its aspect kept.
QSize LogoSizeForWidth(double width, QSizeF natural);

// What decides where the text and the logo go in one mark.
struct LogoGeometry {
    LogoPosition Position = LogoPosition::Left;
    QSize LogoSize;
    int Gap = 0;
    // The placement's alignment (StringAlignment): the whole mark keeps to
    // the side the text would keep to.
    int Horz = 0;
    int Vert = 0;
    // The text as laid out, outline included.
    QRectF TextBounds;
    // The text's layout rectangle, where a logo alone is aligned.
    QRectF Layout;
};

// Where the text and the logo go, in the text layout's coordinates (before
// the angle turns the mark).
struct MarkArrangement {
    QRectF Bounds;      // the whole mark: the logo and, beside it, the text
    QRectF Logo;        // on whole pixels, so that an unturned logo is not resampled
    QPointF TextShift;  // moves the laid-out text to its place beside the logo
    bool DrawsText = true;
};

// Beside the text, the logo and the text are centred on each other across
// the side they share, the gap between them, and the mark as a whole lies
// where the text alone would: its left edge at the text's left edge when
// placed at the left, its centre at the text's centre when centred, and so
// on for each side. A logo alone, or beside a text that draws nothing, is
// aligned in the layout rectangle as the text would be.
MarkArrangement ArrangeMark(const LogoGeometry& geometry);

}  // namespace marquetta
