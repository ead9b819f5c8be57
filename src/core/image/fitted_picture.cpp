#include "core/image/fitted_picture.h"

#include <optional>
#include <utility>

#include "core/image/exif_orientation.h"
#include "core/image/jpeg_decoder.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_file.h"
#include "core/image/picture_resize.h"

namespace marquetta {

namespace {

bool StartsAsJpeg(const QByteArray& bytes) {
    return bytes.size() >= 3 && static_cast<uchar>(bytes[0]) == 0xFF &&
           static_cast<uchar>(bytes[1]) == 0xD8 && static_cast<uchar>(bytes[2]) == 0xFF;
}

// Orientations 5 to 8 turn a quarter: the stored width is the upright height.
QSize Turned(QSize size, int orientation) {
    return orientation >= 5 && orientation <= 8 ? size.transposed() : size;
}

// The JPEG's fitted picture, or nothing when the file is no JPEG by its
// content: the whole decode then names what it is.
std::optional<Result<DecodedPicture>> DecodeFittedJpeg(const QString& path, FitBox box) {
    Result<QByteArray> bytes = ReadJpegSource(path);
    if (!bytes) return Result<DecodedPicture>(bytes.Problem());
    if (!StartsAsJpeg(*bytes)) return std::nullopt;
    const Result<JpegHeader> header = readJpegHeader(path, *bytes);
    if (!header) return Result<DecodedPicture>(header.Problem());
    const int orientation = ExifOrientation(header->Metadata.Exif);
    // Shrunk as stored, then turned: turning the smaller picture costs less.
    const QSize fitted = Turned(FittedSize(Turned(header->Size, orientation), box), orientation);
    // One that fits already is the whole decode, bytes and all, so that the
    // DCT-domain modes can still take it.
    if (fitted == header->Size) return DecodeJpegSource(path, std::move(*bytes));
    Result<DecodedJpeg> decoded = decodeJpeg(path, *bytes, fitted, JpegMetadataMarkers::All);
    if (!decoded) return Result<DecodedPicture>(decoded.Problem());
    DecodedPicture picture;
    picture.Pixels = TurnedUpright(ResizedPicture(std::exchange(decoded->Image, QImage()), fitted),
                                   orientation);
    picture.Metadata = std::move(decoded->Metadata);
    picture.Damage = std::move(decoded->Damage);
    return Result<DecodedPicture>(std::move(picture));
}

}  // namespace

QImage FittedPicture(const QImage& picture, FitBox box) {
    return ResizedPicture(picture, FittedSize(picture.size(), box));
}

Result<DecodedPicture> LoadFittedPicture(const QString& path, const PictureInputOptions& options) {
    const InputFormat* format = InputFormatOfName(path, options.Inputs);
    if (format != nullptr && format->Decoder == InputDecoder::Jpeg) {
        if (std::optional<Result<DecodedPicture>> jpeg = DecodeFittedJpeg(path, options.Fit))
            return std::move(*jpeg);
    }
    PictureInputOptions whole = options;
    whole.Fit = FitBox();
    Result<DecodedPicture> decoded = LoadDecodedPicture(path, whole);
    if (decoded) decoded->Pixels = FittedPicture(decoded->Pixels, options.Fit);
    return decoded;
}

bool JpegSourceShrinks(const QString& source, FitBox box) {
    if (!box.IsOn()) return false;
    const Result<PictureFile> file = PictureFile::open(source);
    if (!file) return false;
    const Result<JpegHeader> header = readJpegHeader(*file);
    if (!header) return false;
    const QSize upright = Turned(header->Size, ExifOrientation(header->Metadata.Exif));
    return FittedSize(upright, box) != upright;
}

}  // namespace marquetta
