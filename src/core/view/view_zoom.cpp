/*
 * Computes the view's zoom factors and converts between view and picture coordinates. It covers
 * the fit zoom, steps along a fixed ladder of levels, the zoomed size, and a scroll position that
 * keeps one point still while zooming.
 */
#include "core/view/view_zoom.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>

namespace marquetta {

namespace {

// The levels are in increasing order, and StepZoom relies on that order to find the next level up
// or down.
constexpr std::array kLadder{1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4,
                             1.0 / 3,  1.0 / 2,  2.0 / 3,  1.0,      1.5,     2.0,     3.0,
                             4.0,      6.0,      8.0,      12.0,     16.0,    24.0,    32.0};

// A zoom this close to a level is on it (a fit zoom may be a hair off one).
constexpr double kSameLevel = 1e-9;

}  // namespace

double FitZoom(QSize picture, QSize area) {
    // An empty picture or area has no fit, so 100 % is returned.
    if (picture.isEmpty() || area.isEmpty()) return 1.0;
    const double fit = std::min(static_cast<double>(area.width()) / picture.width(),
                                static_cast<double>(area.height()) / picture.height());
    // For example, a 4000x3000 picture in an 800x600 area gives min(0.2, 0.2) = 0.2.
    return std::clamp(fit, kSmallestZoom, 1.0);
}

double StepZoom(double zoom, int steps) {
    for (; steps > 0; --steps) {
        const auto next = std::find_if(kLadder.begin(), kLadder.end(), [zoom](double level) {
            // The tolerance stops a zoom a hair below a level from stepping onto that same level:
            // 0.9999999999 steps to 1.5, not to 1.
            return level > zoom * (1 + kSameLevel);
        });
        zoom = next != kLadder.end() ? *next : kLargestZoom;
    }
    for (; steps < 0; ++steps) {
        const auto next = std::find_if(kLadder.rbegin(), kLadder.rend(), [zoom](double level) {
            return level < zoom * (1 - kSameLevel);
        });
        zoom = next != kLadder.rend() ? *next : kSmallestZoom;
    }
    return zoom;
}

QSize ZoomedSize(QSize picture, double zoom) {
    return {std::max(1, qRound(picture.width() * zoom)),
            std::max(1, qRound(picture.height() * zoom))};
}

QPoint ViewToPicture(QPoint position, double zoom) {
    return {static_cast<int>(std::floor(position.x() / zoom)),
            static_cast<int>(std::floor(position.y() / zoom))};
}

QPoint ScrollKeepingAnchor(QPoint scroll, QPoint anchor, double from, double to) {
    // The picture point under the anchor is (scroll + anchor) / from. Scaling it by to and
    // subtracting the anchor gives the new scroll: scroll 100, anchor 50, going from 1 to 2 gives
    // 150 * 2 - 50 = 250.
    const double x = (scroll.x() + anchor.x()) / from * to - anchor.x();
    const double y = (scroll.y() + anchor.y()) / from * to - anchor.y();
    return {qRound(x), qRound(y)};
}

}  // namespace marquetta
