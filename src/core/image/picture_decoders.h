#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "core/image/input_formats.h"
#include "core/image/picture_metadata.h"
#include "core/result.h"

class QIODevice;

namespace marquetta {

// Every function here makes a QImage::Format_RGB32 picture or returns the
// failure, with a message that names the file and the cause. Only regular
// files are opened, and pictures larger than kMaxPicturePixels are refused
// before anything is allocated for them. A JPEG comes back upright as its
// EXIF orientation says.

// Chooses the decoder by the extension, without regard to case: ".jpg" and
// ".jpeg" as JPEG, ".bmp" as BMP, and with PictureInputs::AllFormats the other
// rows of the input table; any other extension is an error. A JPEG brings its
// EXIF, XMP, IPTC and ICC profile along (a BMP has none; the other formats
// what they carry of these), and a JPEG whose data libjpeg had to make up for
// opens with the cause as damage. Every picture comes back upright as its
// EXIF orientation says, transparent parts laid over `options.Background`.
// A JPEG's file is read once, and its bytes come along as JpegBytes.
Result<DecodedPicture> LoadDecodedPicture(
    const QString& path, const PictureInputOptions& options = PictureInputOptions());

// The whole file of the JPEG source `path`, read once, for the DCT-domain
// stamp and, where that gives way, for DecodeJpegSource.
Result<QByteArray> ReadJpegSource(const QString& path);

// LoadDecodedPicture of a JPEG source from its bytes as ReadJpegSource read
// them: the same picture, metadata, damage and failures, without reading the
// file again.
Result<DecodedPicture> DecodeJpegSource(const QString& path, QByteArray bytes);

// The pixels of LoadDecodedPicture.
Result<QImage> LoadPicture(const QString& path);

// Chooses the decoder by the file's content: JPEG, BMP, or any format Qt's
// image plug-ins read (PNG, GIF, ...). For texture pictures: a picture with
// transparency comes back as premultiplied ARGB32, every other one as RGB32.
Result<QImage> DecodeAnyPicture(const QString& path);

// Any format Qt's image plug-ins read, from an open device; `name` stands for
// the source in messages. Same caps and formats as DecodeAnyPicture.
Result<QImage> DecodePictureStream(QIODevice& device, const QString& name);

// For previews: like DecodeAnyPicture, but a JPEG is decoded at the smallest
// libjpeg scale (n/8) whose size is at least `atLeast` in both directions,
// which is much faster for large photos. Other formats are decoded whole.
Result<QImage> DecodeThumbnailSource(const QString& path, QSize atLeast);

}  // namespace marquetta
