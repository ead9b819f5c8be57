/*
 * Lays out the copies of a tiled mark in rows and columns one step apart, staggered when asked,
 * and turned about the picture's centre. Only copies whose turned bounds meet the picture grown by
 * the reach are kept. Rows and columns are bounded first, so an oversized pattern is refused
 * before any shift is made.
 */
#include "core/watermark/tiled_mark.h"

#include <QTransform>
#include <cmath>

namespace marquetta {

QSizeF TileStep(const TilePattern& pattern) {
    // A GapPercent of 50 on a 100x40 mark gives a 150x60 step.
    const qreal factor = 1.0 + pattern.GapPercent / 100.0;
    return {pattern.MarkBounds.width() * factor, pattern.MarkBounds.height() * factor};
}

TileShifts LayTiles(const TilePattern& pattern, QSize picture) {
    TileShifts tiles;
    const QSizeF step = TileStep(pattern);
    // A zero, negative or NaN step, or an empty picture, gives no copies and leaves TooMany false.
    if (!(step.width() > 0) || !(step.height() > 0) || picture.isEmpty()) return tiles;

    QTransform turn;
    turn.rotate(pattern.Angle);
    const QPointF centre(picture.width() / 2.0, picture.height() / 2.0);
    // Turning about the centre is turning about the origin and moving back.
    const QPointF pivotShift = centre - turn.map(centre);
    const QRectF target =
        QRectF(QPointF(0, 0), QSizeF(picture))
            .adjusted(-pattern.Reach, -pattern.Reach, pattern.Reach, pattern.Reach);

    // The picture as the unturned pattern sees it, to bound rows and columns.
    const QTransform toPattern = turn.inverted();
    // This bounds the target in the unturned pattern's frame, where the copies lie on the grid.
    const QRectF seen = toPattern.mapRect(target.translated(-pivotShift));
    const QRectF& mark = pattern.MarkBounds;
    const qreal half = pattern.Stagger ? step.width() / 2 : 0.0;
    // Each range is widened by the mark's own extent, and the columns also by the half-step
    // stagger, so no copy that reaches the target is missed.
    const double firstRow = std::floor((seen.top() - mark.bottom()) / step.height());
    const double lastRow = std::ceil((seen.bottom() - mark.top()) / step.height());
    const double firstColumn = std::floor((seen.left() - mark.right() - half) / step.width());
    const double lastColumn = std::ceil((seen.right() - mark.left()) / step.width());
    const double count = (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1);
    // The test is negated so that a NaN count also counts as too many.
    if (!(count <= static_cast<double>(kMostTileCopies))) {
        tiles.TooMany = true;
        return tiles;
    }

    const QRectF turnedMark = turn.mapRect(mark);
    for (double row = firstRow; row <= lastRow; ++row) {
        // Odd rows are staggered, negative ones included: the fmod of abs(-3) is 1.
        const bool shifted = pattern.Stagger && std::fmod(std::abs(row), 2.0) == 1.0;
        for (double column = firstColumn; column <= lastColumn; ++column) {
            const QPointF inPattern(column * step.width() + (shifted ? half : 0.0),
                                    row * step.height());
            const QPointF shift = turn.map(inPattern) + pivotShift;
            // mapRect gives the axis-aligned bounds of the turned mark, so a copy near a corner
            // may be kept even though its pixels miss the target.
            if (turnedMark.translated(shift).intersects(target)) tiles.Shifts.push_back(shift);
        }
    }
    return tiles;
}

}  // namespace marquetta
