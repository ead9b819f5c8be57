#pragma once

#include <QByteArray>

namespace marquetta {

// Takes the thumbnail out of a TIFF-structured EXIF block without moving a
// byte of anything else: the link from the first directory to the second
// (the thumbnail's) is cut and the thumbnail's own bytes are cleared. Maker
// notes hold offsets that only their camera's makers know, so a block that is
// laid out again breaks them; this one keeps every offset valid.
//
// True when the block has no thumbnail left (it may have had none); false,
// with the block unchanged, when its structure cannot be followed.
bool UnlinkExifThumbnail(QByteArray& exif);

}  // namespace marquetta
