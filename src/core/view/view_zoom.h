#pragma once

#include <QPoint>
#include <QSize>

namespace marquetta {

// The factor at which the window's view shows the picture, its shape kept.
// It is the view's alone: the picture, its render and what is saved never
// see it.
inline constexpr double kSmallestZoom = 1.0 / 32;
inline constexpr double kLargestZoom = 32.0;

// The largest zoom at which the whole picture fits `area`, but never above
// 100 %: a picture smaller than the area is shown at its own size.
double FitZoom(QSize picture, QSize area);

// The zoom `steps` levels of the ladder (1/32 ... 1/2, 2/3, 1, 1.5, 2 ... 32)
// above `zoom` (steps > 0) or below it (steps < 0); a zoom between two levels
// goes to the next one that way. Never beyond the smallest or largest level.
double StepZoom(double zoom, int steps);

// The picture's size on the screen; at least one pixel each way.
QSize ZoomedSize(QSize picture, double zoom);

// A point of the zoomed view as a pixel of the picture.
QPoint ViewToPicture(QPoint position, double zoom);

// The scroll position after the zoom goes from `from` to `to` that keeps the
// picture point under `anchor` (in the viewport) where it was; `scroll` is the
// position before. It may lie beyond the scroll range, which clamps it.
QPoint ScrollKeepingAnchor(QPoint scroll, QPoint anchor, double from, double to);

}  // namespace marquetta
