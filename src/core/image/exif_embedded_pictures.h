#pragma once

#include <QByteArray>

namespace marquetta {

// Takes out of a TIFF-structured EXIF block every JPEG picture embedded in it
// besides the thumbnail (see UnlinkExifThumbnail): the previews cameras keep
// in their maker notes (PreviewImage, ThumbnailImage, JpgFromRaw, OtherImage
// and the like, whatever the maker calls them), which would still show the
// unstamped picture. No byte moves, so the maker note keeps its layout and
// every offset in it: each picture's bytes are cleared, the maker-note length
// that names it is set to 0, and an entry that holds it itself is left with
// no data. Everything else stays as it was.
void ClearEmbeddedPictures(QByteArray& exif);

}  // namespace marquetta
