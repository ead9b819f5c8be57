/*
 * Decodes the primary image of a HEIF file with libheif. The file is read whole, parsed from
 * memory, and decoded to interleaved RGBA; the pixels are copied row by row into a QImage and laid
 * over the background, then EXIF, XMP and ICC blocks are gathered. Custom unique_ptr deleters
 * release libheif objects on every return. The size is checked against the picture limit both from
 * the handle and on the decoded plane.
 */
#include "core/image/heif_decoder.h"

#include <libheif/heif.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/image/alpha_over.h"
#include "core/image/picture_file.h"
#include "core/image/picture_limits.h"

namespace marquetta {

namespace {

// What a HEIF file may weigh: its boxes are read from memory.
constexpr qint64 kMaxHeifFile = qint64{1} << 31;

// Deleters that pass each libheif object to its own free or release call, for the unique_ptrs
// below.
struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

// Turns a libheif error into a damaged-picture failure that names the file and libheif's message,
// using a fixed text when the message is null.
std::optional<Failure> check(const PictureFile& file, const heif_error& error) {
    if (error.code == heif_error_Ok) return std::nullopt;
    return pictureDamaged(file.path(),
                          QString::fromUtf8(error.message ? error.message : "unknown"));
}

QByteArray metadataBlock(heif_image_handle* handle, heif_item_id id) {
    // The buffer is sized from libheif's size query. On a read failure the function returns an
    // empty block, which the caller then ignores.
    QByteArray block(static_cast<qsizetype>(heif_image_handle_get_metadata_size(handle, id)), '\0');
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return {};
    return block;
}

void readMetadata(heif_image_handle* handle, PictureMetadata& metadata) {
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    // A negative count is clamped to zero, which gives an empty list.
    std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (const heif_item_id id : ids) {
        const char* type = heif_image_handle_get_metadata_type(handle, id);
        const char* content = heif_image_handle_get_metadata_content_type(handle, id);
        // Only the first EXIF block and the first XMP block are kept; later ones are skipped once
        // the field is filled.
        if (metadata.Exif.isEmpty() && type != nullptr && std::strcmp(type, "Exif") == 0) {
            // A big-endian offset from its own end to the TIFF header leads the block.
            const QByteArray block = metadataBlock(handle, id);
            if (block.size() < 4) continue;
            const quint32 offset = (quint32(uchar(block[0])) << 24) |
                                   (quint32(uchar(block[1])) << 16) |
                                   (quint32(uchar(block[2])) << 8) | quint32(uchar(block[3]));
            // The offset counts from just after the 4-byte prefix, so offset 0 puts the TIFF
            // header at byte 4. An offset past the block's end leaves Exif empty.
            if (offset <= quint32(block.size() - 4)) metadata.Exif = block.mid(4 + offset);
        } else if (metadata.Xmp.isEmpty() && type != nullptr && std::strcmp(type, "mime") == 0 &&
                   content != nullptr && std::strcmp(content, "application/rdf+xml") == 0) {
            metadata.Xmp = metadataBlock(handle, id);
        }
    }
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle);
    // Only these two profile types are copied, as raw ICC bytes; any other type leaves IccProfile
    // empty.
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        QByteArray icc(static_cast<qsizetype>(heif_image_handle_get_raw_color_profile_size(handle)),
                       '\0');
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            metadata.IccProfile = icc;
    }
}

}  // namespace

Result<DecodedPicture> decodeHeif(const PictureFile& file, QRgb background) {
    // Reads at most kMaxHeifFile, which is 2 GiB, because libheif parses from this buffer.
    const Result<QByteArray> read = readWhole(file, kMaxHeifFile);
    if (!read) return read.Problem();
    const QByteArray& bytes = *read;

    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return pictureNoMemory(file.path(), 0, 0);
    // Without a copy, libheif reads from `bytes`. `read` is declared before `context`, so it is
    // destroyed after it and outlives every use.
    if (std::optional<Failure> failure = check(
            file,
            heif_context_read_from_memory_without_copy(
                context.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()), nullptr)))
        return std::move(*failure);
    heif_image_handle* primary = nullptr;
    std::optional<Failure> failure =
        check(file, heif_context_get_primary_image_handle(context.get(), &primary));
    // Takes ownership before the error check, so whatever libheif returned is released even on
    // failure.
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
    if (failure) return std::move(*failure);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    // Checked before decoding, so an oversized image is refused before libheif allocates its
    // pixels.
    if (!fitsPictureLimit(width, height)) return pictureTooLarge(file.path(), width, height);

    heif_image* decodedImage = nullptr;
    failure = check(file, heif_decode_image(handle.get(), &decodedImage, heif_colorspace_RGB,
                                            heif_chroma_interleaved_RGBA, nullptr));
    const std::unique_ptr<heif_image, ImageRelease> image(decodedImage);
    if (failure) return std::move(*failure);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int shownWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int shownHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (plane == nullptr || shownWidth <= 0 || shownHeight <= 0)
        return pictureDamaged(file.path(), QStringLiteral("no picture data"));
    // Checked again on the decoded plane's own size, because that is the size allocated below.
    if (!fitsPictureLimit(shownWidth, shownHeight))
        return pictureTooLarge(file.path(), shownWidth, shownHeight);

    DecodedPicture decoded;
    QImage& picture = decoded.Pixels;
    // Running out of memory may either throw bad_alloc or return a null image; both become a
    // no-memory failure.
    try {
        picture = QImage(shownWidth, shownHeight, QImage::Format_RGBA8888);
    } catch (const std::bad_alloc&) {
        return pictureNoMemory(file.path(), shownWidth, shownHeight);
    }
    if (picture.isNull()) return pictureNoMemory(file.path(), shownWidth, shownHeight);
    // Copied one row at a time because the stride may exceed width × 4. For width 1000, 4000 bytes
    // are taken from the start of each stride-spaced row.
    for (int y = 0; y < shownHeight; ++y)
        std::memcpy(picture.scanLine(y), plane + static_cast<qsizetype>(y) * stride,
                    static_cast<std::size_t>(shownWidth) * 4);
    LayOverBackground(picture, background);
    // Metadata is read from the handle, which stays alive until the function returns.
    readMetadata(handle.get(), decoded.Metadata);
    return decoded;
}

}  // namespace marquetta
