#include "core/image/tiff_decoder.h"

#include <tiffio.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "core/errors.h"
#include "core/image/picture_file.h"
#include "core/image/picture_limits.h"
#include "core/metadata/exiv2_door.h"

namespace marquetta {

namespace {

// libtiff's largest single allocation (a strip, a tile, a tag's values); the
// picture itself is ours and checked against the picture limit.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t{256} << 20;

// The largest file read whole for its EXIF; a larger one keeps only its
// orientation.
constexpr qint64 kMaxTagsReadFile = qint64{512} << 20;

// The first error libtiff reports; warnings are not shown.
struct Complaints {
    QString First;
};

int keepError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto* complaints = static_cast<Complaints*>(user);
    if (complaints->First.isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        complaints->First = QString::fromLocal8Bit(text);
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFreer {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

Failure tiffFailure(const PictureFile& file, const Complaints& complaints, const char* fallback) {
    return pictureDamaged(
        file.path(), complaints.First.isEmpty() ? QString::fromLatin1(fallback) : complaints.First);
}

// A little-endian EXIF block that holds only the orientation.
QByteArray orientationExif(std::uint16_t orientation) {
    QByteArray block("II*\0\x08\0\0\0", 8);
    block += QByteArray("\x01\0", 2);                    // one entry
    block += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);  // Orientation, SHORT, count 1
    block += char(orientation & 0xFF);
    block += char(orientation >> 8);
    block += QByteArray(2, '\0');
    block += QByteArray(4, '\0');  // no next directory
    return block;
}

// The camera's or scanner's tags as exiv2 reads them from the whole file.
// The file is read rather than mapped (a file cut short while mapped would
// end the process), so only files below the bound are read for them.
QByteArray cameraExif(const PictureFile& file) {
    const Result<QByteArray> bytes = readWhole(file, kMaxTagsReadFile);
    if (!bytes) return {};
    return ExifOfTiffFile(reinterpret_cast<const unsigned char*>(bytes->constData()),
                          static_cast<std::size_t>(bytes->size()));
}

void readMetadata(const PictureFile& file, TIFF* tiff, PictureMetadata& metadata) {
    std::uint32_t count = 0;
    void* data = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) == 1 && data != nullptr)
        metadata.IccProfile = QByteArray(static_cast<const char*>(data), count);
    if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &count, &data) == 1 && data != nullptr)
        metadata.Xmp = QByteArray(static_cast<const char*>(data), count);
    metadata.Exif = cameraExif(file);
    if (!metadata.Exif.isEmpty()) return;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) == 1 &&
        orientation != ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT)
        metadata.Exif = orientationExif(orientation);
}

}  // namespace

Result<DecodedPicture> decodeTiff(const PictureFile& file, QRgb background) {
    Complaints complaints;
    std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
    if (!options) return pictureNoMemory(file.path(), 0, 0);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, &complaints);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, nullptr);
    // libtiff closes the descriptor it is given; the file keeps its own.
    const int descriptor = ::dup(file.descriptor());
    if (descriptor == -1) {
        return Failure{QCoreApplication::translate("marquetta::Pictures", "Cannot read %1: %2")
                           .arg(quotedPath(file.path()), causeFromErrno(errno)),
                       QString()};
    }
    std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFFdOpenExt(descriptor, "picture.tif", "rm", options.get()));
    if (!tiff) {
        ::close(descriptor);
        return tiffFailure(file, complaints, "not a TIFF picture");
    }

    std::uint16_t photometric = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric) == 1 &&
        photometric == PHOTOMETRIC_SEPARATED) {
        return Failure{QCoreApplication::translate(
                           "marquetta::Pictures",
                           "%1 is a CMYK TIFF; only RGB and greyscale TIFF pictures open")
                           .arg(quotedPath(file.path())),
                       QString()};
    }
    char refusal[1024] = {};
    if (TIFFRGBAImageOK(tiff.get(), refusal) != 1) {
        return pictureDamaged(file.path(), QString::fromLocal8Bit(refusal));
    }
    TIFFRGBAImage reader{};
    if (TIFFRGBAImageBegin(&reader, tiff.get(), 1, refusal) != 1)
        return pictureDamaged(file.path(), QString::fromLocal8Bit(refusal));
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> ended(&reader, TIFFRGBAImageEnd);
    const std::uint32_t width = reader.width;
    const std::uint32_t height = reader.height;
    if (!fitsPictureLimit(width, height)) return pictureTooLarge(file.path(), width, height);
    // The rows as stored, top first: the orientation is the caller's turn.
    reader.orientation = ORIENTATION_TOPLEFT;
    reader.req_orientation = ORIENTATION_TOPLEFT;

    DecodedPicture decoded;
    // Before the picture is allocated: the file read for its tags is gone
    // by then, and the two never take memory at the same time.
    readMetadata(file, tiff.get(), decoded.Metadata);
    QImage& picture = decoded.Pixels;
    try {
        picture = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    } catch (const std::bad_alloc&) {
        return pictureNoMemory(file.path(), width, height);
    }
    if (picture.isNull()) return pictureNoMemory(file.path(), width, height);
    auto* raster = reinterpret_cast<std::uint32_t*>(picture.bits());
    if (TIFFRGBAImageGet(&reader, raster, width, height) != 1)
        return tiffFailure(file, complaints, "the picture data cannot be read");

    // libtiff hands out premultiplied ABGR (red in the low byte).
    const int backRed = qRed(background);
    const int backGreen = qGreen(background);
    const int backBlue = qBlue(background);
    const qsizetype pixels = qsizetype{width} * height;
    for (qsizetype i = 0; i < pixels; ++i) {
        const std::uint32_t abgr = raster[i];
        const int clear = 255 - static_cast<int>(TIFFGetA(abgr));
        const auto over = [clear](std::uint32_t colour, int back) {
            return std::min(255, static_cast<int>(colour) + (back * clear + 127) / 255);
        };
        raster[i] = qRgb(over(TIFFGetR(abgr), backRed), over(TIFFGetG(abgr), backGreen),
                         over(TIFFGetB(abgr), backBlue));
    }

    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        decoded.Metadata.ColourModel = SourceColourModel::Gray;
    return decoded;
}

}  // namespace marquetta
