/*
 * Decodes a PNG from a PictureFile with libspng. A Reader feeds libspng by reading the file at an
 * offset that only grows. The claimed size is checked and the chunk sizes bounded before the
 * picture is allocated. Pixels are decoded straight into an RGBA8888 image and laid over the
 * background. The ICC profile, EXIF and XMP chunks and the grey colour model are then gathered
 * into the result.
 */
#include "core/image/png_decoder.h"

#include <spng.h>

#include <QCoreApplication>
#include <memory>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/image/alpha_over.h"
#include "core/image/picture_file.h"

namespace marquetta {

namespace {

// No chunk of a picture we open comes near this; a hostile file's claims
// stop here.
constexpr std::size_t kMaxChunkBytes = std::size_t{64} << 20;

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

struct Reader {
    const PictureFile& File;
    qint64 Offset = 0;
};

// A short read is reported as SPNG_IO_EOF, so a cut-short file fails instead of decoding partly;
// the offset moves only after a complete read.
int readFromFile(spng_ctx*, void* user, void* destination, std::size_t length) {
    auto* reader = static_cast<Reader*>(user);
    const qint64 got =
        reader->File.readAt(reader->Offset, destination, static_cast<qint64>(length));
    if (got < 0) return SPNG_IO_ERROR;
    if (got < static_cast<qint64>(length)) return SPNG_IO_EOF;
    reader->Offset += got;
    return 0;
}

Failure spngFailure(const PictureFile& file, int error) {
    return pictureDamaged(file.path(), QString::fromLatin1(spng_strerror(error)));
}

void readMetadata(spng_ctx* context, PictureMetadata& metadata) {
    spng_iccp iccp{};
    if (spng_get_iccp(context, &iccp) == 0 && iccp.profile != nullptr) {
        metadata.IccProfile = QByteArray(iccp.profile, static_cast<qsizetype>(iccp.profile_len));
    }
    spng_exif exif{};
    if (spng_get_exif(context, &exif) == 0 && exif.data != nullptr) {
        metadata.Exif = QByteArray(exif.data, static_cast<qsizetype>(exif.length));
    }
    // A first call with no array gets only the count; a second fills the array.
    std::uint32_t count = 0;
    if (spng_get_text(context, nullptr, &count) != 0 || count == 0) return;
    std::vector<spng_text> texts(count);
    if (spng_get_text(context, texts.data(), &count) != 0) return;
    for (const spng_text& text : texts) {
        // The first iTXt with the XMP keyword is taken and any later ones are ignored.
        if (text.type == SPNG_ITXT && qstrcmp(text.keyword, "XML:com.adobe.xmp") == 0) {
            metadata.Xmp = QByteArray(text.text, static_cast<qsizetype>(text.length));
            return;
        }
    }
}

}  // namespace

Result<DecodedPicture> decodePng(const PictureFile& file, QRgb background) {
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(0));
    if (!context) return pictureNoMemory(file.path(), 0, 0);
    Reader reader{file};
    spng_set_png_stream(context.get(), readFromFile, &reader);
    spng_set_chunk_limits(context.get(), kMaxChunkBytes, kMaxChunkBytes);

    spng_ihdr header{};
    // Reads only the signature and header, so the size check below comes before any pixel
    // allocation.
    if (const int error = spng_get_ihdr(context.get(), &header)) return spngFailure(file, error);
    if (!fitsPictureLimit(header.width, header.height))
        return pictureTooLarge(file.path(), header.width, header.height);

    DecodedPicture decoded;
    QImage& picture = decoded.Pixels;
    // A QImage allocation may throw or return a null image; both become a no-memory failure naming
    // the size.
    try {
        picture = QImage(static_cast<int>(header.width), static_cast<int>(header.height),
                         QImage::Format_RGBA8888);
    } catch (const std::bad_alloc&) {
        return pictureNoMemory(file.path(), header.width, header.height);
    }
    if (picture.isNull()) return pictureNoMemory(file.path(), header.width, header.height);
    // Rows of 4-byte pixels need no padding: the picture is one run of RGBA.
    if (const int error = spng_decode_image(context.get(), picture.bits(),
                                            static_cast<std::size_t>(picture.sizeInBytes()),
                                            SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return spngFailure(file, error);

    LayOverBackground(picture, background);

    readMetadata(context.get(), decoded.Metadata);
    // Result metadata carries an ICC profile only for an Rgb colour model, so a grey PNG's profile
    // is not written out.
    if (header.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
        header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA)
        decoded.Metadata.ColourModel = SourceColourModel::Gray;
    return decoded;
}

}  // namespace marquetta
