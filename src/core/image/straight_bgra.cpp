/*
 * Brings a picture into unpremultiplied 32-bit QRgb rows and scans such rows for a pixel below
 * full opacity. HasTransparentPixel reads every row as QRgb values, so it expects StraightBgra's
 * output.
 */
#include "core/image/straight_bgra.h"

#include <new>

namespace marquetta {

QImage StraightBgra(const QImage& picture) {
    const QImage::Format format = picture.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) return picture;
    QImage converted = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                         : QImage::Format_RGB32);
    // A conversion that yields no image is reported as std::bad_alloc, never returned as a null
    // picture.
    if (converted.isNull()) throw std::bad_alloc();
    return converted;
}

bool HasTransparentPixel(const QImage& straightBgra) {
    if (!straightBgra.hasAlphaChannel()) return false;
    for (int y = 0; y < straightBgra.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(straightBgra.constScanLine(y));
        for (int x = 0; x < straightBgra.width(); ++x) {
            if (qAlpha(row[x]) != 255) return true;
        }
    }
    return false;
}

}  // namespace marquetta
