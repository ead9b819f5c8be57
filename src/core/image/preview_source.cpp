/*
 * Chooses how a preview's picture is read: PNG, TIFF, WebP and HEIF go through the batch decoder
 * LoadDecodedPicture, while JPEG, BMP and unknown names go through DecodeThumbnailSource.
 */
#include "core/image/preview_source.h"

#include "core/image/picture_decoders.h"

namespace marquetta {

bool PreviewIsFullDecode(const QString& path, const PictureInputOptions& options) {
    const InputFormat* format = InputFormatOfName(path, options.Inputs);
    if (format == nullptr) return false;
    switch (format->Decoder) {
        case InputDecoder::Jpeg:
        case InputDecoder::Bmp:
            return false;
        case InputDecoder::Png:
        case InputDecoder::Tiff:
        case InputDecoder::Webp:
        case InputDecoder::Heif:
            return true;
    }
    // Reached only for an InputDecoder value outside the listed cases.
    return false;
}

Result<QImage> DecodePreviewSource(const QString& path, QSize atLeast,
                                   const PictureInputOptions& options) {
    if (PreviewIsFullDecode(path, options)) {
        Result<DecodedPicture> decoded = LoadDecodedPicture(path, options);
        if (!decoded) return decoded.Problem();
        return std::move(decoded->Pixels);
    }
    return DecodeThumbnailSource(path, atLeast);
}

}  // namespace marquetta
