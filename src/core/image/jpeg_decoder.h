#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "core/image/jpeg_metadata_markers.h"
#include "core/image/picture_metadata.h"
#include "core/result.h"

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

// The whole of a JPEG file, read once: its decode and the DCT-domain stamp
// both work from these bytes. The failure names the file and the cause.
Result<QByteArray> readJpegFile(const PictureFile& file);

// Decodes the JPEG `bytes` (the whole file `path`) into Format_RGB32. Colour,
// grayscale, CMYK and YCCK files, baseline or progressive. A file cut short
// still opens: libjpeg fills the missing part and only warns, as other
// viewers do; the warning comes back as the damage. With a valid `atLeast`,
// decodes at the smallest n/8 scale not smaller than it. The failure names
// the file and the cause.
Result<DecodedJpeg> decodeJpeg(const QString& path, const QByteArray& bytes,
                               QSize atLeast = QSize(),
                               JpegMetadataMarkers markers = JpegMetadataMarkers::None);

// The metadata of a JPEG's EXIF and XMP markers, read from its header alone:
// no scan is read. Fails as decodeJpeg does for a file that is not a JPEG.
Result<PictureMetadata> readJpegHeaderMetadata(const PictureFile& file);

// A JPEG's stored size (before its EXIF orientation turns it) and the
// metadata readJpegHeaderMetadata reads, from the header of the JPEG `bytes`
// (the whole file `path`) alone. Fails as readJpegHeaderMetadata does.
struct JpegHeader {
    QSize Size;
    PictureMetadata Metadata;
};
Result<JpegHeader> readJpegHeader(const QString& path, const QByteArray& bytes);
// The same from the file's header alone, without reading its scans.
Result<JpegHeader> readJpegHeader(const PictureFile& file);

// Reads every scan of the JPEG `bytes` (the whole file `path`) without making
// pixels: libjpeg's first warning (the damage a decode would make up for), or
// empty when the data is clean. Fails as decodeJpeg does for what it cannot
// read at all.
Result<QString> checkJpegScans(const QString& path, const QByteArray& bytes);

}  // namespace marquetta
