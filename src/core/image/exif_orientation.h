#pragma once

#include <QByteArray>
#include <QImage>

namespace marquetta {

// The EXIF Orientation value (1 to 8) of a TIFF-structured EXIF block: how
// the stored rows and columns map to the upright picture. 1, "as stored",
// when the block is empty or unreadable, has no such tag, or holds a value
// outside 1 to 8.
int ExifOrientation(const QByteArray& exif);

// The stored picture turned upright as `orientation` says: 2 mirrored left to
// right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored across the
// main diagonal, 6 turned a quarter clockwise, 7 mirrored across the other
// diagonal, 8 turned a quarter anticlockwise. Any other value returns it as
// stored. A null picture when the turned copy cannot be made.
QImage TurnedUpright(const QImage& stored, int orientation);

}  // namespace marquetta
