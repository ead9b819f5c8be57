/*
 * Flattens a straight-alpha RGBA picture onto one opaque colour, rewriting each pixel's four bytes
 * in place and then relabelling the buffer's format as RGB32.
 */
#include "core/image/alpha_over.h"

#include <cstdint>

namespace marquetta {

void LayOverBackground(QImage& rgba, QRgb background) {
    const int backRed = qRed(background);
    const int backGreen = qGreen(background);
    const int backBlue = qBlue(background);
    const auto over = [](int colour, int alpha, int back) {
        // Integer blend rounded by the +127: red 200 at alpha 128 over black gives (25600 + 127) /
        // 255 = 100.
        return (colour * alpha + back * (255 - alpha) + 127) / 255;
    };
    for (int y = 0; y < rgba.height(); ++y) {
        std::uint8_t* line = rgba.scanLine(y);
        // Each pixel is read before its own four bytes are written.
        auto* out = reinterpret_cast<QRgb*>(line);
        for (int x = 0; x < rgba.width(); ++x) {
            const std::uint8_t* p = line + 4 * x;
            const int alpha = p[3];
            out[x] = qRgb(over(p[0], alpha, backRed), over(p[1], alpha, backGreen),
                          over(p[2], alpha, backBlue));
        }
    }
    rgba.reinterpretAsFormat(QImage::Format_RGB32);
}

}  // namespace marquetta
