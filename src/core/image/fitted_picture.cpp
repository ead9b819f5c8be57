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

bool StartsAsJpeg(const PictureFile& file) {
    uchar head[3] = {};
    return file.readAtOrThrow(0, head, sizeof head) == 3 && head[0] == 0xFF && head[1] == 0xD8 &&
           head[2] == 0xFF;
}

// Orientations 5 to 8 turn a quarter: the stored width is the upright height.
QSize Turned(QSize size, int orientation) {
    return orientation >= 5 && orientation <= 8 ? size.transposed() : size;
}

// The JPEG's fitted picture, or nothing when the file is no JPEG by its
// content: the whole decode then names what it is.
std::optional<DecodedPicture> DecodeFittedJpeg(const QString& path, FitBox box) {
    const PictureFile file(path);
    if (!StartsAsJpeg(file)) return std::nullopt;
    const JpegHeader header = readJpegHeader(file);
    const int orientation = ExifOrientation(header.Metadata.Exif);
    // Shrunk as stored, then turned: turning the smaller picture costs less.
    const QSize fitted = Turned(FittedSize(Turned(header.Size, orientation), box), orientation);
    const bool shrinks = fitted != header.Size;
    DecodedJpeg decoded = decodeJpeg(file, shrinks ? fitted : QSize(), JpegMetadataMarkers::All);
    QImage pixels =
        TurnedUpright(ResizedPicture(std::exchange(decoded.Image, QImage()), fitted), orientation);
    return DecodedPicture{std::move(pixels), std::move(decoded.Metadata),
                          std::move(decoded.Damage)};
}

}  // namespace

QImage FittedPicture(const QImage& picture, FitBox box) {
    return ResizedPicture(picture, FittedSize(picture.size(), box));
}

DecodedPicture LoadFittedPicture(const QString& path, const PictureInputOptions& options) {
    const InputFormat* format = InputFormatOfName(path, options.Inputs);
    if (format != nullptr && format->Decoder == InputDecoder::Jpeg) {
        if (std::optional<DecodedPicture> jpeg = DecodeFittedJpeg(path, options.Fit))
            return std::move(*jpeg);
    }
    PictureInputOptions whole = options;
    whole.Fit = FitBox();
    DecodedPicture decoded = LoadDecodedPicture(path, whole);
    decoded.Pixels = FittedPicture(decoded.Pixels, options.Fit);
    return decoded;
}

bool JpegSourceShrinks(const QString& source, FitBox box) {
    if (!box.IsOn()) return false;
    const PictureFile file(source);
    if (!StartsAsJpeg(file)) return false;
    const JpegHeader header = readJpegHeader(file);
    const QSize upright = Turned(header.Size, ExifOrientation(header.Metadata.Exif));
    return FittedSize(upright, box) != upright;
}

}  // namespace marquetta
