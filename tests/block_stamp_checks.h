#pragma once

// What the tests of the DCT-domain JPEG stamp compare: a picture with detail
// in every block, and where a stamped result may differ from its source.

#include <QImage>
#include <QRect>
#include <QSize>

#include "jpeg_fixtures.h"

namespace testutils {

// A photo-like source for the tables of cases of the stamp made from a
// JPEG's coded data: an odd size (MCUs cut at the right and bottom edges),
// quality 85, the sampling and ink asked for.
struct StampSource {
    int Width = 333;
    int Height = 217;
    JpegEncoding Encoding;
};

inline StampSource stampSource(int lumaH, int lumaV, JpegInk ink = JpegInk::Rgb) {
    StampSource s;
    s.Encoding.quality = 85;
    s.Encoding.lumaH = lumaH;
    s.Encoding.lumaV = lumaV;
    s.Encoding.ink = ink;
    return s;
}

// Gradients with a fine pattern, so that every block has detail to lose.
inline QImage photoLike(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int ripple = ((x * 7 + y * 13) % 23) * 3;
            row[x] = qRgb((x * 255 / width + ripple) % 256, (y * 255 / height + ripple / 2) % 256,
                          (x + y + ripple) % 256);
        }
    }
    return picture;
}

// The MCUs in which `stamped` differs from `clean`, as a mask of pixels: the
// MCUs themselves, widened by `rim` pixels (the one pixel that smooth chroma
// upsampling shares with their neighbours).
inline QImage touchedArea(const QImage& clean, const QImage& stamped, QSize mcu,
                          int* mcus = nullptr, int rim = 1) {
    QImage mask(clean.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    int count = 0;
    for (int top = 0; top < clean.height(); top += mcu.height()) {
        for (int left = 0; left < clean.width(); left += mcu.width()) {
            const QRect cell =
                QRect(left, top, mcu.width(), mcu.height()).intersected(clean.rect());
            bool changed = false;
            for (int y = cell.top(); y <= cell.bottom() && !changed; ++y) {
                for (int x = cell.left(); x <= cell.right() && !changed; ++x) {
                    changed = clean.pixel(x, y) != stamped.pixel(x, y);
                }
            }
            if (!changed) continue;
            ++count;
            const QRect area = cell.adjusted(-rim, -rim, rim, rim).intersected(clean.rect());
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) mask.scanLine(y)[x] = 255;
            }
        }
    }
    if (mcus != nullptr) *mcus = count;
    return mask;
}

// Pixels where `a` and `b` differ outside the mask.
inline int differencesOutside(const QImage& a, const QImage& b, const QImage& mask) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (mask.constScanLine(y)[x] == 0 && a.pixel(x, y) != b.pixel(x, y)) ++count;
        }
    }
    return count;
}

}  // namespace testutils
