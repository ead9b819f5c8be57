/*
 * Decodes a still WebP read whole into memory. The bitstream's features are checked first (an
 * animation is refused, the size is held to the picture limit), then the picture is allocated and
 * libwebp decodes RGBA straight into its rows. The transparent part is laid over the background,
 * and a demuxer over the same bytes pulls out the EXIF, XMP and ICCP chunks.
 */
#include "core/image/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <QCoreApplication>
#include <memory>
#include <new>

#include "core/errors.h"
#include "core/image/alpha_over.h"
#include "core/image/picture_file.h"

namespace marquetta {

namespace {

// A RIFF container states its size in 32 bits.
constexpr qint64 kMaxWebpFile = qint64{1} << 32;

struct DemuxDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

QByteArray chunk(const WebPDemuxer* demuxer, const char* fourcc) {
    WebPChunkIterator iterator{};
    QByteArray data;
    // Index 1 asks for the first chunk of that kind; when none exists the result stays empty. The
    // bytes are copied before the iterator is released.
    if (WebPDemuxGetChunk(demuxer, fourcc, 1, &iterator)) {
        data = QByteArray(reinterpret_cast<const char*>(iterator.chunk.bytes),
                          static_cast<qsizetype>(iterator.chunk.size));
    }
    WebPDemuxReleaseChunkIterator(&iterator);
    return data;
}

void readMetadata(const QByteArray& bytes, PictureMetadata& metadata) {
    const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())};
    // A container the demuxer cannot parse leaves the metadata as it was; the decoded picture is
    // still returned.
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
    if (!demuxer) return;
    metadata.Exif = chunk(demuxer.get(), "EXIF");
    // Some writers keep the JPEG segment's name in front of the block.
    if (metadata.Exif.startsWith(QByteArray("Exif\0\0", 6))) metadata.Exif.remove(0, 6);
    metadata.Xmp = chunk(demuxer.get(), "XMP ");
    metadata.IccProfile = chunk(demuxer.get(), "ICCP");
}

}  // namespace

Result<DecodedPicture> decodeWebp(const PictureFile& file, QRgb background) {
    // Reading is bounded by kMaxWebpFile, the 4 GiB a 32-bit RIFF size can state.
    const Result<QByteArray> read = readWhole(file, kMaxWebpFile);
    if (!read) return read.Problem();
    const QByteArray& bytes = *read;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto size = static_cast<std::size_t>(bytes.size());

    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK)
        return pictureDamaged(file.path(), QStringLiteral("not a WebP picture"));
    if (features.has_animation) {
        return Failure{QCoreApplication::translate("marquetta::Pictures",
                                                   "%1 is an animated WebP; only still "
                                                   "WebP pictures open")
                           .arg(quotedPath(file.path())),
                       QString()};
    }
    if (!fitsPictureLimit(features.width, features.height))
        return pictureTooLarge(file.path(), features.width, features.height);

    DecodedPicture decoded;
    QImage& picture = decoded.Pixels;
    try {
        // Format_RGBA8888 keeps R, G, B, A in byte order, the layout WebPDecodeRGBAInto writes.
        picture = QImage(features.width, features.height, QImage::Format_RGBA8888);
    } catch (const std::bad_alloc&) {
        return pictureNoMemory(file.path(), features.width, features.height);
    }
    if (picture.isNull()) return pictureNoMemory(file.path(), features.width, features.height);
    // The buffer's size and row stride are passed so libwebp writes only inside the picture;
    // nullptr means the data could not be decoded.
    if (WebPDecodeRGBAInto(data, size, picture.bits(),
                           static_cast<std::size_t>(picture.sizeInBytes()),
                           static_cast<int>(picture.bytesPerLine())) == nullptr)
        return pictureDamaged(file.path(), QStringLiteral("the picture data cannot be decoded"));

    LayOverBackground(picture, background);
    // The metadata is read after the pixels, while the file's bytes are still held.
    readMetadata(bytes, decoded.Metadata);
    return decoded;
}

}  // namespace marquetta
