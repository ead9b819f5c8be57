#pragma once

#include <QRgb>

#include "core/image/picture_metadata.h"
#include "core/result.h"

namespace marquetta {

class PictureFile;

// Decodes a PNG file with libspng into Format_RGB32, as stored (the caller
// turns it upright): every colour type and bit depth, a transparent part
// (alpha or tRNS) laid over `background`. The claimed size is checked against
// kMaxPicturePixels before anything is allocated for the picture, and the
// chunks' sizes are bounded. Brings the eXIf block, the XMP packet (iTXt
// "XML:com.adobe.xmp") and the iCCP profile along; a grey PNG's colour model
// is Gray. A damaged or cut-short file is refused: the failure names
// the file and the cause.
Result<DecodedPicture> decodePng(const PictureFile& file, QRgb background);

}  // namespace marquetta
