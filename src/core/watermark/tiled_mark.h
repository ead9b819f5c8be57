#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <cstddef>
#include <vector>

namespace marquetta {

// How the copies of a tiled mark lie on a picture. Before turning, the copies
// sit in rows and columns one step apart, a step being the mark's size plus
// the gap; the copy at row 0, column 0 is the mark where the placement put it.
// The pattern, copies included, is then turned by the angle about the
// picture's centre.
struct TilePattern {
    QRectF MarkBounds;  // the unturned mark with its outline
    float Angle = 0.0f;
    int GapPercent = 0;    // gap between copies, percent of the mark's width and height
    bool Stagger = false;  // every second row moved by half a step
    // Copies whose drawing reaches no closer than this to the picture are
    // left out (a shadow reaches beyond its mark).
    qreal Reach = 0.0;
};

// Each copy is the mark turned by the angle about the origin, then moved by
// the shift; only copies that can touch the picture are listed.
struct TileShifts {
    std::vector<QPointF> Shifts;
    // The copies would be too many to draw (the mark is tiny against the
    // picture); no shift is listed then.
    bool TooMany = false;
};

inline constexpr std::size_t kMostTileCopies = 200000;
// The widest gap between copies, in percent of the mark.
inline constexpr int kLargestTileGap = 1000;

TileShifts LayTiles(const TilePattern& pattern, QSize picture);

// The size of one step of the pattern before turning: mark plus gap.
QSizeF TileStep(const TilePattern& pattern);

}  // namespace marquetta
