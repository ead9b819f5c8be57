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
    return false;
}

QImage DecodePreviewSource(const QString& path, QSize atLeast, const PictureInputOptions& options) {
    if (PreviewIsFullDecode(path, options)) return LoadDecodedPicture(path, options).Pixels;
    return DecodeThumbnailSource(path, atLeast);
}

}  // namespace marquetta
