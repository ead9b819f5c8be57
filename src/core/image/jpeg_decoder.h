#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "core/image/jpeg_metadata_markers.h"
#include "core/image/picture_metadata.h"

namespace marquetta {

class PictureFile;

// A JPEG as decoded: the stored pixels (not yet turned upright), the
// metadata of the kept markers, and libjpeg's first warning when it had to
// make up for damaged data.
struct DecodedJpeg {
    QImage Image;
    PictureMetadata Metadata;
    QString Damage;
};

// Decodes a JPEG file into Format_RGB32. Colour, grayscale, CMYK and YCCK
// files, baseline or progressive. A file cut short still opens: libjpeg fills
// the missing part and only warns, as other viewers do; the warning comes
// back as the damage. With a valid `atLeast`, decodes at the smallest n/8
// scale not smaller than it. Throws UserError.
DecodedJpeg decodeJpeg(const PictureFile& file, QSize atLeast = QSize(),
                       JpegMetadataMarkers markers = JpegMetadataMarkers::None);

// The metadata of a JPEG's EXIF and XMP markers, read from its header alone:
// no scan is read. Throws UserError as decodeJpeg does for a file that is
// not a JPEG.
PictureMetadata readJpegHeaderMetadata(const PictureFile& file);

// A JPEG's stored size (before its EXIF orientation turns it) and the
// metadata readJpegHeaderMetadata reads, from its header alone. Throws as
// readJpegHeaderMetadata does.
struct JpegHeader {
    QSize Size;
    PictureMetadata Metadata;
};
JpegHeader readJpegHeader(const PictureFile& file);

// Reads every scan of a JPEG without making pixels: libjpeg's first warning
// (the damage a decode would make up for), or empty when the data is clean.
// Throws UserError as decodeJpeg does for what it cannot read at all.
QString checkJpegScans(const PictureFile& file);

}  // namespace marquetta
