#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

namespace marquetta {

// The EXIF block for a result of `size` pixels written upright, edited where
// its values stand: Orientation 1 and the pixel dimensions of `size` written
// over the old values in the types the camera stored them in, and the
// thumbnail unlinked (UnlinkExifThumbnail). Nothing else is read or moved, so
// a maker note that no library understands comes through byte for byte.
// Nothing when a value cannot be written in place (a dimension too large for
// its type, a value that is not a single number) or the structure cannot be
// followed; the caller then lets exiv2 lay the block out again.
std::optional<QByteArray> UprightExifInPlace(const QByteArray& exif, QSize size);

}  // namespace marquetta
