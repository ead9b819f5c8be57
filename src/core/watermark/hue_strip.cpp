/*
 * Converts hue, luminance and saturation on a 0..240 scale to 8-bit RGB, rounding each integer
 * step. DrawHueStrip uses this to paint 241 adjoining bands, one for each hue.
 */
#include "core/watermark/hue_strip.h"

#include <QPainter>
#include <cmath>

namespace marquetta {

long long RoundHalfEven(double value) {
    // With the default rounding mode, llrint rounds halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    return std::llrint(value);
}

long long HueChannel(double m1, double m2, double hue) {
    // The hue wraps into 0..240 only once. The channel rises over 0..40, holds at m2 up to 120,
    // falls over 120..160 and then stays at m1.
    if (hue < 0) hue += 240;
    if (hue > 240) hue -= 240;
    double value;
    if (hue < 40) {
        value = m1 + ((m2 - m1) * hue + 20) / 40;
    } else if (hue < 120) {
        value = m2;
    } else if (hue < 160) {
        value = m1 + ((m2 - m1) * (160 - hue) + 20) / 40;
    } else {
        value = m1;
    }
    return RoundHalfEven(value);
}

namespace {

std::uint8_t ToByte(double value) {
    if (value > 255) return 255;
    return static_cast<std::uint8_t>(RoundHalfEven(value));
}

}  // namespace

RgbBytes HlsToRgb(int hue, int luminance, int saturation) {
    const double h = hue;
    const double l = luminance;
    const double s = saturation;
    if (saturation == 0) {
        const std::uint8_t grey = ToByte(l * 255 / 240);
        return {grey, grey, grey};
    }
    // Red, green and blue take the hue shifted by +80, 0 and -80. For example, luminance 120 and
    // saturation 240 give m2 = 57720/240 = 240.5 and m1 = -0.5.
    const double m2 = l <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
    const double m1 = 2 * l - m2;
    const auto scale = [](long long channel) { return ToByte((channel * 255.0 + 120) / 240); };
    return {scale(HueChannel(m1, m2, h + 80)), scale(HueChannel(m1, m2, h)),
            scale(HueChannel(m1, m2, h - 80))};
}

void DrawHueStrip(QImage& strip) {
    if (strip.isNull()) return;
    QPainter painter(&strip);
    const float step = static_cast<float>(strip.width()) / 240.0f;
    // Each band starts at the previous band's right edge, so the bands never leave gaps or
    // overlap. The last band ends near width × 241/240.
    long long left = 0;
    for (int hue = 0; hue <= 240; ++hue) {
        const RgbBytes colour = HlsToRgb(hue, 120, 240);
        // The band edge is the exact product of the whole number and the
        // 32-bit step: a product rounded to 32 bits first can cross a half and
        // round the edge the wrong way (216 pixels: columns 13, 31, 49, ...).
        const long long right =
            RoundHalfEven(static_cast<double>(hue + 1) * static_cast<double>(step));
        painter.fillRect(
            QRect(static_cast<int>(left), 0, static_cast<int>(right - left), strip.height()),
            QColor(colour.Red, colour.Green, colour.Blue));
        left = right;
    }
}

}  // namespace marquetta
