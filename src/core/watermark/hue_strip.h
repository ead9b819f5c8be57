#pragma once

#include <QImage>
#include <cstdint>

namespace marquetta {

struct RgbBytes {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const RgbBytes&) const = default;
};

// Rounds to the nearest whole number, halves to the even neighbour.
long long RoundHalfEven(double value);

// One channel of the hue-luminance-saturation conversion on the 0..240 scale.
long long HueChannel(double m1, double m2, double hue);

// Hue, luminance and saturation on the 0..240 scale to 8-bit red, green, blue.
RgbBytes HlsToRgb(int hue, int luminance, int saturation);

// Fills the whole picture with vertical bands of hues 0..240 at full
// saturation and luminance 120.
void DrawHueStrip(QImage& strip);

}  // namespace marquetta
