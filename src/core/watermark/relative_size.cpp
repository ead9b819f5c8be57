/*
 * Size arithmetic for relative marks: a secant search for the em size that draws a text at a
 * target width, and rounding between percent of a side and pixels.
 */
#include "core/watermark/relative_size.h"

#include <algorithm>
#include <cmath>

namespace marquetta {

namespace {

// Sizes a font engine can still lay out; a target outside them is met as
// closely as they allow.
constexpr double kSmallestEm = 0.5;
constexpr double kLargestEm = 20000.0;
constexpr double kCloseEnough = 0.01;
constexpr int kSteps = 8;

double Clamped(double emSize) {
    return std::isfinite(emSize) ? std::clamp(emSize, kSmallestEm, kLargestEm) : kSmallestEm;
}

}  // namespace

float EmSizeForWidth(double targetWidth, float startSize,
                     const std::function<double(float emSize)>& drawnWidth) {
    double previousEm = Clamped(startSize > 0 ? startSize : 100.0);
    double previousWidth = drawnWidth(static_cast<float>(previousEm));
    // A zero, negative or NaN width leaves nothing to scale from.
    if (!(previousWidth > 0)) return startSize;

    // The first step is proportional: a width of 510 at em 100 with a target of 250 gives em
    // 49.02. For a width of 5·em + 10, the secant step from there lands on exactly 48.
    double em = Clamped(previousEm * targetWidth / previousWidth);
    for (int step = 0; step < kSteps; ++step) {
        const double width = drawnWidth(static_cast<float>(em));
        // Equal widths would make the secant step divide by zero.
        if (std::abs(width - targetWidth) <= kCloseEnough || width == previousWidth) break;
        const double next =
            Clamped(em + (targetWidth - width) * (em - previousEm) / (width - previousWidth));
        previousEm = em;
        previousWidth = width;
        if (next == em) break;
        em = next;
    }
    return static_cast<float>(em);
}

int PercentOfSide(int percent, int side) {
    // 15 percent of 1920 is 288; halves round away from zero.
    return static_cast<int>(std::lround(static_cast<double>(percent) * side / 100.0));
}

bool RelativeSizeApplies(double percent) {
    return std::isfinite(percent) && percent >= 1.0 && percent <= 100.0;
}

int PercentAtPixel(int pixel, int side) {
    if (side <= 0) return 0;
    return static_cast<int>(std::lround(static_cast<double>(pixel) * 100.0 / side));
}

}  // namespace marquetta
