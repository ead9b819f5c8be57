#pragma once

#include <QRgb>

#include "core/image/picture_metadata.h"
#include "core/result.h"

namespace marquetta {

class PictureFile;

// Decodes a still WebP file (lossy or lossless) with libwebp into
// Format_RGB32, as stored (the caller turns it upright), a transparent part
// laid over `background`. An animation is refused. The size the bitstream
// claims is checked against kMaxPicturePixels before the picture is
// allocated. Brings the container's EXIF, XMP and ICCP chunks along. The failure names the file and
// the cause.
Result<DecodedPicture> decodeWebp(const PictureFile& file, QRgb background);

}  // namespace marquetta
