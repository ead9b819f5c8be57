#include "core/image/picture_decoders.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include "core/errors.h"
#include "core/image/bmp_decoder.h"
#include "core/image/exif_orientation.h"
#include "core/image/fitted_picture.h"
#include "core/image/heif_decoder.h"
#include "core/image/input_formats.h"
#include "core/image/jpeg_decoder.h"
#include "core/image/jpeg_scan_limit.h"
#include "core/image/picture_file.h"
#include "core/image/picture_limits.h"
#include "core/image/png_decoder.h"
#include "core/image/tiff_decoder.h"
#include "core/image/webp_decoder.h"

namespace marquetta {

namespace {

enum class Kind { Jpeg, Bmp, Other };

// The first bytes of a file, or an error for an empty one.
Kind sniff(const PictureFile& file) {
    uchar head[3] = {};
    const qint64 got = file.readAtOrThrow(0, head, sizeof head);
    if (got == 0)
        throw UserError(QCoreApplication::translate("marquetta::Pictures", "%1 is empty")
                            .arg(quotedPath(file.path())));
    if (got == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return Kind::Jpeg;
    if (got >= 2 && head[0] == 'B' && head[1] == 'M') return Kind::Bmp;
    return Kind::Other;
}

// PNG, GIF and the other formats of Qt's plug-ins, with Qt's allocation limit
// set to our own cap (its default refuses ordinary large photos).
QImage decodeWithQt(const PictureFile& file) {
    if (::lseek(file.descriptor(), 0, SEEK_SET) != 0) throwCannotRead(file.path(), errno);
    QFile device;
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw UserError(QCoreApplication::translate("marquetta::Pictures", "Cannot read %1: %2")
                            .arg(quotedPath(file.path()), device.errorString()));
    }
    return DecodePictureStream(device, file.path());
}

// The JPEG's pixels, upright as its EXIF orientation says.
QImage uprightJpeg(DecodedJpeg& decoded, const QString& path) {
    const QSize size = decoded.Image.size();
    try {
        return TurnedUpright(std::exchange(decoded.Image, QImage()),
                             ExifOrientation(decoded.Metadata.Exif));
    } catch (const std::bad_alloc&) {
        throwNoMemory(path, size.width(), size.height());
    }
}

// A picture of the other formats, upright as its EXIF orientation says.
DecodedPicture upright(DecodedPicture decoded, const QString& path) {
    const QSize size = decoded.Pixels.size();
    try {
        decoded.Pixels = TurnedUpright(std::exchange(decoded.Pixels, QImage()),
                                       ExifOrientation(decoded.Metadata.Exif));
    } catch (const std::bad_alloc&) {
        throwNoMemory(path, size.width(), size.height());
    }
    return decoded;
}

QImage decodeByContent(const QString& path, QSize atLeast) {
    const PictureFile file(path);
    switch (sniff(file)) {
        case Kind::Jpeg: {
            DecodedJpeg decoded = decodeJpeg(file, atLeast, JpegMetadataMarkers::Orientation);
            return uprightJpeg(decoded, path);
        }
        case Kind::Bmp:
            return decodeBmp(file);
        case Kind::Other:
            break;
    }
    return decodeWithQt(file);
}

}  // namespace

DecodedPicture LoadDecodedPicture(const QString& path, const PictureInputOptions& options) {
    if (options.Fit.IsOn()) return LoadFittedPicture(path, options);
    const InputFormat* format = InputFormatOfName(path, options.Inputs);
    if (format == nullptr) {
        throw UserError(QCoreApplication::translate(
                            "marquetta::Pictures",
                            "Cannot open %1: only JPEG (.jpg, .jpeg) and BMP (.bmp) pictures "
                            "can be opened")
                            .arg(quotedPath(path)));
    }
    const PictureFile file(path);
    const Kind kind = sniff(file);
    switch (format->Decoder) {
        case InputDecoder::Jpeg: {
            if (kind != Kind::Jpeg) {
                throw UserError(
                    QCoreApplication::translate("marquetta::Pictures", "%1 is not a JPEG picture")
                        .arg(quotedPath(path)));
            }
            DecodedJpeg decoded = decodeJpeg(file, QSize(), JpegMetadataMarkers::All);
            QImage upright = uprightJpeg(decoded, path);
            return {std::move(upright), std::move(decoded.Metadata), std::move(decoded.Damage)};
        }
        case InputDecoder::Bmp:
            return {decodeBmp(file), PictureMetadata(), QString()};
        case InputDecoder::Png:
            return upright(decodePng(file, options.Background), path);
        case InputDecoder::Tiff:
            return upright(decodeTiff(file, options.Background), path);
        case InputDecoder::Webp:
            return upright(decodeWebp(file, options.Background), path);
        case InputDecoder::Heif:
            return decodeHeif(file, options.Background);
    }
    return {};
}

QImage LoadPicture(const QString& path) {
    return LoadDecodedPicture(path).Pixels;
}

QImage DecodePictureStream(QIODevice& device, const QString& name) {
    // Qt's JPEG plug-in decodes every scan as libjpeg does.
    if (!device.isSequential() && device.peek(3) == QByteArrayLiteral("\xFF\xD8\xFF")) {
        RequireJpegScanLimit(device, name);
    }
    QImageReader reader(&device);
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024) + 1));
    if (!reader.canRead()) {
        throw UserError(QCoreApplication::translate("marquetta::Pictures", "%1 is not a picture")
                            .arg(quotedPath(name)));
    }
    const QSize size = reader.size();
    if (size.isValid() && !fitsPictureLimit(size.width(), qAbs(size.height()))) {
        throwTooLarge(name, size.width(), qAbs(size.height()));
    }
    QImage image = reader.read();
    if (image.isNull()) throwDamaged(name, reader.errorString());
    if (!fitsPictureLimit(image.width(), image.height())) {
        throwTooLarge(name, image.width(), image.height());
    }
    // A texture keeps its transparency, so the fill shows through its clear parts.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    if (image.isNull()) throwNoMemory(name, size.width(), size.height());
    return image;
}

QImage DecodeAnyPicture(const QString& path) {
    return decodeByContent(path, QSize());
}

QImage DecodeThumbnailSource(const QString& path, QSize atLeast) {
    return decodeByContent(path, atLeast);
}

}  // namespace marquetta
