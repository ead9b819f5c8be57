/*
 * Reads the Orientation tag through exiv2 and undoes it on a decoded picture with Qt's mirror and
 * rotate operations. Orientations 5 and 7 are each a clockwise quarter turn followed by a mirror.
 */
#include "core/image/exif_orientation.h"

#include <QTransform>

#include "core/metadata/exiv2_door.h"

namespace marquetta {

namespace {

QImage Turned(const QImage& picture, qreal degrees) {
    // Quarter turns of Qt's y-down plane are clockwise and copy pixels exactly.
    return picture.transformed(QTransform().rotate(degrees));
}

}  // namespace

int ExifOrientation(const QByteArray& exif) {
    const std::optional<long> value = ExifInteger(exif, "Exif.Image.Orientation");
    // No tag, or a value outside 1 to 8, gives 1, so TurnedUpright returns the picture unchanged.
    return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 1;
}

QImage TurnedUpright(const QImage& stored, int orientation) {
    QImage upright;
    switch (orientation) {
        case 2:
            upright = stored.mirrored(true, false);
            break;
        case 3:
            upright = stored.mirrored(true, true);
            break;
        case 4:
            upright = stored.mirrored(false, true);
            break;
        case 5:
            // A clockwise turn sends (x, y) to (H−1−y, x); the left-right mirror then gives (y,
            // x), which is the transpose.
            upright = Turned(stored, 90).mirrored(true, false);
            break;
        case 6:
            upright = Turned(stored, 90);
            break;
        case 7:
            // After the quarter turn, the top-bottom mirror gives (H−1−y, W−1−x), the mirror
            // across the other diagonal.
            upright = Turned(stored, 90).mirrored(false, true);
            break;
        case 8:
            upright = Turned(stored, 270);
            break;
        // Returns the stored picture itself, with no copy made.
        default:
            return stored;
    }
    return upright;
}

}  // namespace marquetta
