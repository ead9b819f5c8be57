/*
 * Picks a decoder for a picture file and returns its pixels turned upright by their EXIF
 * orientation, or a failure that names the file. LoadDecodedPicture chooses the decoder from the
 * input-format entry that matches the path and options. It still reads the first bytes, so that an
 * empty file is refused before any decoder runs. DecodeAnyPicture and DecodeThumbnailSource go
 * through decodeByContent instead: it sniffs the content and sends JPEG and BMP to their own
 * decoders and everything else to Qt's reader. A JPEG's bytes are read once and passed on to
 * DecodeJpegSource, which keeps them in the result.
 */
#include "core/image/picture_decoders.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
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

// What the first bytes show. Only JPEG and BMP have decoders of their own in content-based
// routing; everything else goes to Qt.
enum class Kind { Jpeg, Bmp, Other };

Failure emptyFile(const QString& path) {
    return {QCoreApplication::translate("marquetta::Pictures", "%1 is empty").arg(quotedPath(path)),
            QString()};
}

Kind kindOf(const uchar* head, qint64 got) {
    // A JPEG needs all three bytes to match, so a one- or two-byte file is never a JPEG, while a
    // BMP needs only the first two.
    if (got == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return Kind::Jpeg;
    if (got >= 2 && head[0] == 'B' && head[1] == 'M') return Kind::Bmp;
    return Kind::Other;
}

// The first bytes of a file, or an error for an empty one.
Result<Kind> sniff(const PictureFile& file) {
    uchar head[3] = {};
    const Result<qint64> got = file.readAtChecked(0, head, sizeof head);
    if (!got) return got.Problem();
    // A zero-byte read at offset 0 means an empty file, which gets its own message rather than
    // falling through to Other.
    if (*got == 0) return emptyFile(file.path());
    return kindOf(head, *got);
}

// PNG, GIF and the other formats of Qt's plug-ins, with Qt's allocation limit
// set to our own cap (its default refuses ordinary large photos).
Result<QImage> decodeWithQt(const PictureFile& file) {
    // sniff reads with pread, which leaves the offset alone, but QFile reads from the current
    // offset, so it is set to the start explicitly.
    if (::lseek(file.descriptor(), 0, SEEK_SET) != 0) return pictureCannotRead(file.path(), errno);
    QFile device;
    // DontCloseHandle leaves the descriptor to PictureFile, whose destructor closes it; otherwise
    // it would be closed twice.
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return Failure{QCoreApplication::translate("marquetta::Pictures", "Cannot read %1: %2")
                           .arg(quotedPath(file.path()), device.errorString()),
                       QString()};
    }
    return DecodePictureStream(device, file.path());
}

// The stored pixels turned upright as `exif` says.
Result<QImage> upright(QImage stored, const QByteArray& exif, const QString& path) {
    const QSize size = stored.size();
    QImage turned = TurnedUpright(std::move(stored), ExifOrientation(exif));
    // A null result from a non-empty source is reported as lack of memory with the stored size; an
    // empty source passes through unchanged.
    if (turned.isNull() && !size.isEmpty())
        return pictureNoMemory(path, size.width(), size.height());
    return turned;
}

// A picture of the other formats, upright as its EXIF orientation says.
Result<DecodedPicture> upright(Result<DecodedPicture> decoded, const QString& path) {
    if (!decoded) return decoded;
    // The pixels are moved out so only one copy lives while turning; the slot is refilled below.
    Result<QImage> turned =
        upright(std::exchange(decoded->Pixels, QImage()), decoded->Metadata.Exif, path);
    if (!turned) return turned.Problem();
    decoded->Pixels = std::move(*turned);
    return decoded;
}

Result<QImage> decodeByContent(const QString& path, QSize atLeast) {
    const Result<PictureFile> opened = PictureFile::open(path);
    if (!opened) return opened.Problem();
    const PictureFile& file = *opened;
    const Result<Kind> kind = sniff(file);
    if (!kind) return kind.Problem();
    switch (*kind) {
        case Kind::Jpeg: {
            const Result<QByteArray> bytes = readJpegFile(file);
            if (!bytes) return bytes.Problem();
            Result<DecodedJpeg> decoded =
                decodeJpeg(path, *bytes, atLeast, JpegMetadataMarkers::Orientation);
            if (!decoded) return decoded.Problem();
            return upright(std::move(decoded->Image), decoded->Metadata.Exif, path);
        }
        case Kind::Bmp:
            // A BMP is returned as decoded, with no EXIF to turn it by.
            return decodeBmp(file);
        case Kind::Other:
            break;
    }
    return decodeWithQt(file);
}

}  // namespace

Result<DecodedPicture> LoadDecodedPicture(const QString& path, const PictureInputOptions& options) {
    // A fitted load is handed off entirely; none of the steps below run.
    if (options.Fit.IsOn()) return LoadFittedPicture(path, options);
    // Null when the extension matches no entry allowed by options.Inputs.
    const InputFormat* format = InputFormatOfName(path, options.Inputs);
    if (format == nullptr) {
        return Failure{QCoreApplication::translate(
                           "marquetta::Pictures",
                           "Cannot open %1: only JPEG (.jpg, .jpeg) and BMP (.bmp) pictures "
                           "can be opened")
                           .arg(quotedPath(path)),
                       QString()};
    }
    const Result<PictureFile> opened = PictureFile::open(path);
    if (!opened) return opened.Problem();
    const PictureFile& file = *opened;
    // The sniffed kind is only checked for failure, which refuses empty or unreadable files; the
    // decoder stays the one chosen by extension, so mislabelled content fails inside that decoder.
    if (const Result<Kind> kind = sniff(file); !kind) return kind.Problem();
    switch (format->Decoder) {
        case InputDecoder::Jpeg: {
            Result<QByteArray> bytes = readJpegFile(file);
            if (!bytes) return bytes.Problem();
            // The bytes are moved on so that JpegBytes keeps them without a second read.
            return DecodeJpegSource(path, std::move(*bytes));
        }
        case InputDecoder::Bmp: {
            Result<QImage> pixels = decodeBmp(file);
            if (!pixels) return pixels.Problem();
            DecodedPicture decoded;
            decoded.Pixels = std::move(*pixels);
            return decoded;
        }
        case InputDecoder::Png:
            return upright(decodePng(file, options.Background), path);
        case InputDecoder::Tiff:
            return upright(decodeTiff(file, options.Background), path);
        case InputDecoder::Webp:
            return upright(decodeWebp(file, options.Background), path);
        case InputDecoder::Heif:
            // HEIF does not go through upright here, unlike PNG, TIFF and WebP.
            return decodeHeif(file, options.Background);
    }
    return DecodedPicture();
}

Result<QByteArray> ReadJpegSource(const QString& path) {
    const Result<PictureFile> opened = PictureFile::open(path);
    if (!opened) return opened.Problem();
    return readJpegFile(*opened);
}

Result<DecodedPicture> DecodeJpegSource(const QString& path, QByteArray bytes) {
    if (bytes.isEmpty()) return emptyFile(path);
    // Capping at 3 makes a one- or two-byte buffer count as Other, so it is refused as not a JPEG.
    if (kindOf(reinterpret_cast<const uchar*>(bytes.constData()),
               std::min<qint64>(bytes.size(), 3)) != Kind::Jpeg) {
        return Failure{
            QCoreApplication::translate("marquetta::Pictures", "%1 is not a JPEG picture")
                .arg(quotedPath(path)),
            QString()};
    }
    // QSize() asks for full size, and All markers keeps the same metadata LoadDecodedPicture
    // returns for a JPEG.
    Result<DecodedJpeg> decoded = decodeJpeg(path, bytes, QSize(), JpegMetadataMarkers::All);
    if (!decoded) return decoded.Problem();
    Result<QImage> pixels = upright(std::move(decoded->Image), decoded->Metadata.Exif, path);
    if (!pixels) return pixels.Problem();
    DecodedPicture picture;
    picture.Pixels = std::move(*pixels);
    picture.Metadata = std::move(decoded->Metadata);
    picture.Damage = std::move(decoded->Damage);
    // Moved last, after decodeJpeg and upright are done with the buffer.
    picture.JpegBytes = std::move(bytes);
    return picture;
}

Result<QImage> LoadPicture(const QString& path) {
    Result<DecodedPicture> decoded = LoadDecodedPicture(path);
    if (!decoded) return decoded.Problem();
    return std::move(decoded->Pixels);
}

// Refuses a JPEG over the scan limit before Qt's plug-in sees it; a sequential device cannot be
// peeked safely and skips that check.
Result<QImage> DecodePictureStream(QIODevice& device, const QString& name) {
    // Qt's JPEG plug-in decodes every scan as libjpeg does.
    if (!device.isSequential() && device.peek(3) == QByteArrayLiteral("\xFF\xD8\xFF")) {
        if (std::optional<Failure> failure = CheckJpegScanLimit(device, name))
            return std::move(*failure);
    }
    QImageReader reader(&device);
    // The limit is in megabytes: 250,000,000 × 4 bytes = 1,000,000,000, divided by 1,048,576 gives
    // 953, plus one gives 954, so a picture at the cap still fits.
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024) + 1));
    if (!reader.canRead()) {
        return Failure{QCoreApplication::translate("marquetta::Pictures", "%1 is not a picture")
                           .arg(quotedPath(name)),
                       QString()};
    }
    const QSize size = reader.size();
    // The size the plug-in claims is checked before reading. An invalid size means the plug-in
    // could not tell, and then only the check after reading applies.
    if (size.isValid() && !fitsPictureLimit(size.width(), qAbs(size.height()))) {
        return pictureTooLarge(name, size.width(), qAbs(size.height()));
    }
    QImage image = reader.read();
    if (image.isNull()) return pictureDamaged(name, reader.errorString());
    // Catches pictures whose size was unknown or understated before the read.
    if (!fitsPictureLimit(image.width(), image.height())) {
        return pictureTooLarge(name, image.width(), image.height());
    }
    // A texture keeps its transparency, so the fill shows through its clear parts.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    // convertTo leaves the image null when it cannot allocate the converted copy.
    if (image.isNull()) return pictureNoMemory(name, size.width(), size.height());
    return image;
}

Result<QImage> DecodeAnyPicture(const QString& path) {
    // An empty QSize asks for a full-size decode.
    return decodeByContent(path, QSize());
}

Result<QImage> DecodeThumbnailSource(const QString& path, QSize atLeast) {
    // atLeast reaches only the JPEG branch of decodeByContent; other formats decode whole.
    return decodeByContent(path, atLeast);
}

}  // namespace marquetta
