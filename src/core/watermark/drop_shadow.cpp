/*
 * Builds a blurred, coloured shadow from a mark's alpha. The alpha is copied into a byte buffer
 * padded by the blur radius on every side, then blurred by three rounds of horizontal and vertical
 * box passes. It is then turned into premultiplied pixels of the shadow colour, scaled by that
 * colour's opacity. The result is larger than the mark by twice the radius each way.
 */
#include "core/watermark/drop_shadow.h"

#include <QColor>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace marquetta {

namespace {

// One pass of a box average over `count` values `stride` apart; values beyond
// the ends count as 0. `scratch` holds the row while it is read.
void BoxPass(std::uint8_t* values, int count, int stride, int radius,
             std::vector<std::uint8_t>& scratch) {
    // The values are copied first because the running sum subtracts inputs whose slots the loop
    // has already overwritten.
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) scratch[static_cast<size_t>(i)] = values[i * stride];
    const int width = 2 * radius + 1;
    int sum = 0;
    // The sum starts with the first radius values, so adding the value at i + radius on each turn
    // gives the window from i - radius to i + radius.
    for (int i = 0; i < std::min(radius, count); ++i) sum += scratch[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
        if (i + radius < count) sum += scratch[static_cast<size_t>(i + radius)];
        if (i - radius - 1 >= 0) sum -= scratch[static_cast<size_t>(i - radius - 1)];
        // Dividing by the full width, even near the ends, counts values beyond them as 0. Adding
        // width / 2 rounds to the nearest value.
        values[i * stride] = static_cast<std::uint8_t>((sum + width / 2) / width);
    }
}

// Three box passes in each direction come close to a Gaussian; their radii
// add up to the blur radius, so the blur reaches exactly that far.
void BlurCoverage(std::vector<std::uint8_t>& coverage, int width, int height, int radius) {
    std::vector<std::uint8_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        // The radius is split into three parts as evenly as possible: 7 gives 3, 2 and 2. A pass
        // of radius 0 is skipped, so a radius of 0 leaves the coverage unblurred.
        const int boxRadius = radius / 3 + (pass < radius % 3 ? 1 : 0);
        if (boxRadius == 0) continue;
        for (int y = 0; y < height; ++y) {
            BoxPass(coverage.data() + static_cast<size_t>(y) * width, width, 1, boxRadius, scratch);
        }
        for (int x = 0; x < width; ++x) {
            BoxPass(coverage.data() + x, height, width, boxRadius, scratch);
        }
    }
}

}  // namespace

QImage BlurredShadow(const QImage& mark, int blurRadius, ARGB colour) {
    // The clamp also bounds the padded buffer's size. A negative radius becomes 0, which gives the
    // mark's alpha unblurred.
    const int radius = std::clamp(blurRadius, 0, kLargestShadowBlur);
    const QImage source = mark.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width() + 2 * radius;
    const int height = source.height() + 2 * radius;
    std::vector<std::uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        // Each source row lands radius rows down and radius columns in, leaving a border of zeros
        // for the blur to spread into.
        std::uint8_t* out = coverage.data() + static_cast<size_t>(y + radius) * width + radius;
        for (int x = 0; x < source.width(); ++x) out[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
    }
    BlurCoverage(coverage, width, height, radius);

    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    const int red = qRed(colour), green = qGreen(colour), blue = qBlue(colour);
    const int opacity = qAlpha(colour);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        const std::uint8_t* in = coverage.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // The coverage times the opacity over 255, rounded: full coverage with an opacity of
            // 128 gives an alpha of 128.
            const int alpha = (in[x] * opacity + 127) / 255;
            row[x] = qPremultiply(qRgba(red, green, blue, alpha));
        }
    }
    return shadow;
}

}  // namespace marquetta
