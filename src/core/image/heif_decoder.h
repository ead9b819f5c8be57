#pragma once

#include <QRgb>

#include "core/image/picture_metadata.h"
#include "core/result.h"

namespace marquetta {

class PictureFile;

// Decodes the primary picture of a HEIC or AVIF file with libheif into
// Format_RGB32, upright: libheif applies the file's own transforms (irot,
// imir, clap), which rule over an EXIF orientation. A transparent part is laid
// over `background`. The size the file claims is checked against
// kMaxPicturePixels before anything is decoded. Brings the EXIF block (without
// the offset libheif puts in front of it), the XMP packet and the ICC profile
// along. The failure names the file and the cause.
Result<DecodedPicture> decodeHeif(const PictureFile& file, QRgb background);

}  // namespace marquetta
