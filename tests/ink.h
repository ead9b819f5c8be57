#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cstdlib>

// Measures what a render drew on a plain background: where, and how much.
namespace testutils {

// How far a pixel is from the background colour: the largest channel difference.
inline int inkAt(QRgb pixel, QRgb background) {
    return std::max({std::abs(qRed(pixel) - qRed(background)),
                     std::abs(qGreen(pixel) - qGreen(background)),
                     std::abs(qBlue(pixel) - qBlue(background))});
}

// The smallest rectangle of pixels that differ from the background by more
// than `threshold`.
inline QRect inkBounds(const QImage& picture, QRgb background, int threshold = 0) {
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (inkAt(row[x], background) > threshold) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

struct InkMass {
    double mass = 0;
    QPointF centroid;
};

// The drawn pixels weighted by how far they are from the background: their
// total and their centre of mass (pixel centres at +0.5).
inline InkMass inkMass(const QImage& picture, QRgb background) {
    InkMass ink;
    double sx = 0, sy = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int weight = inkAt(row[x], background);
            ink.mass += weight;
            sx += weight * (x + 0.5);
            sy += weight * (y + 0.5);
        }
    }
    if (ink.mass > 0) ink.centroid = QPointF(sx / ink.mass, sy / ink.mass);
    return ink;
}

inline QImage plain(int width, int height, QRgb colour = qRgb(255, 255, 255)) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

}  // namespace testutils
