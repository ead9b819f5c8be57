#pragma once

#include <QRgb>

#include "core/image/picture_metadata.h"
#include "core/result.h"

namespace marquetta {

class PictureFile;

// Decodes the first page of a TIFF file with libtiff into Format_RGB32, as
// stored (the caller turns it upright): 8- and 16-bit RGB and greyscale, and
// what else libtiff's RGBA reader takes (palette, YCbCr), a transparent part
// laid over `background`. A CMYK TIFF is refused. The claimed size is checked
// against kMaxPicturePixels before the picture is allocated, and libtiff's own
// allocations are bounded. Brings the ICC profile and the XMP packet along,
// and the camera's or scanner's tags as an EXIF block with the stored
// Orientation (the way the other decoders tell their orientation; a result
// written upright says 1). A file too large to be read for its tags, or one
// exiv2 cannot read, brings the Orientation tag alone. The failure names the
// file and the cause.
Result<DecodedPicture> decodeTiff(const PictureFile& file, QRgb background);

}  // namespace marquetta
