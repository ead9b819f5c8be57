/*
 * Encodes a picture as AVIF through libheif. It finds an AV1 encoder, opens the destination with
 * SafeReplace and copies the pixels into an interleaved heif image. It then attaches the ICC
 * profile, encodes, adds EXIF and XMP to the coded handle, streams the file out through WriteOut
 * and commits. Each libheif object sits in a unique_ptr with one of the deleters below, so every
 * early return frees what was made so far.
 */
#include "core/image/avif_writer.h"

#include <libheif/heif.h>

#include <QCoreApplication>
#include <memory>

#include "core/image/result_metadata.h"
#include "core/image/straight_bgra.h"
#include "core/image/write_failure.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// Deleters that return each libheif object to its own release call; unique_ptr does not call them
// on a null pointer.
struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct EncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

// libheif's failure with its own words, a memory shortage told as transient.
Failure HeifFailure(const QString& path, const heif_error& error) {
    return WriteFailure(path, QString::fromUtf8(error.message),
                        error.code == heif_error_Memory_allocation_error ? FailureKind::Transient
                                                                         : FailureKind::Picture);
}

// Writer callback for heif_context_write: userdata is the SafeReplace passed at the write call,
// and a failed write comes back to libheif as an encoding error with the cannot-write suberror.
heif_error WriteOut(heif_context*, const void* data, size_t size, void* userdata) {
    if (static_cast<SafeReplace*>(userdata)->write(data, size)) {
        return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
    }
    return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data,
            "the file cannot be written"};
}

// The picture's pixels as libheif's interleaved 8-bit RGB or RGBA.
heif_error MakeHeifImage(const QImage& rows, bool alpha, heif_image** made) {
    const int width = rows.width();
    const int height = rows.height();
    heif_error error =
        heif_image_create(width, height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, made);
    if (error.code != heif_error_Ok) return error;
    // libheif picks the plane's stride, so each row below starts at y times that stride rather
    // than at width times the channel count.
    error = heif_image_add_plane(*made, heif_channel_interleaved, width, height, 8);
    if (error.code != heif_error_Ok) return error;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(*made, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y) {
        // Each row is read as QRgb words and split into red, green, blue and, for RGBA, alpha
        // bytes in that order.
        const auto* in = reinterpret_cast<const QRgb*>(rows.constScanLine(y));
        uint8_t* out = plane + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<uint8_t>(qRed(in[x]));
            *out++ = static_cast<uint8_t>(qGreen(in[x]));
            *out++ = static_cast<uint8_t>(qBlue(in[x]));
            if (alpha) *out++ = static_cast<uint8_t>(qAlpha(in[x]));
        }
    }
    return error;
}

// Attaches the result's metadata to the coded picture.
heif_error AddMetadata(heif_context* context, heif_image_handle* handle,
                       const ResultMetadata& blocks) {
    // Starts as success so a result with neither EXIF nor XMP returns Ok; XMP is added only once
    // EXIF, if any, went in.
    heif_error error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
    if (!blocks.Exif.isEmpty()) {
        error = heif_context_add_exif_metadata(context, handle, blocks.Exif.constData(),
                                               static_cast<int>(blocks.Exif.size()));
    }
    if (error.code == heif_error_Ok && !blocks.Xmp.isEmpty()) {
        error = heif_context_add_XMP_metadata(context, handle, blocks.Xmp.constData(),
                                              static_cast<int>(blocks.Xmp.size()));
    }
    return error;
}

}  // namespace

std::optional<Failure> WriteAvifFile(const QImage& picture, const QString& path, int quality,
                                     const PictureMetadata& metadata, const LinkPolicy& links) {
    if (picture.isNull()) {
        return WriteFailure(
            path, QCoreApplication::translate("marquetta::Pictures", "the picture is empty"));
    }
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    heif_encoder* found = nullptr;
    // A context that could not be allocated and a libheif without an AV1 encoder both get the same
    // message.
    if (!context ||
        heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &found).code !=
            heif_error_Ok) {
        return WriteFailure(path, QCoreApplication::translate(
                                      "marquetta::Pictures",
                                      "this system's libheif has no AV1 encoder to write AVIF"));
    }
    const std::unique_ptr<heif_encoder, EncoderRelease> encoder(found);
    heif_error error = heif_encoder_set_lossy_quality(encoder.get(), quality);
    if (error.code != heif_error_Ok) return HeifFailure(path, error);

    // Told before the picture is encoded: a folder that takes no file costs
    // no encode.
    SafeReplace out(EncodeNativePath(path).toStdString(), SafeReplace::InPlace::Allowed, links);
    if (!out.open()) return WriteFailure(path, out);

    const QImage rows = StraightBgra(picture);
    heif_image* made = nullptr;
    // The alpha plane is added only when HasTransparentPixel finds a transparent pixel in rows, so
    // an opaque picture is encoded as three-channel RGB.
    error = MakeHeifImage(rows, HasTransparentPixel(rows), &made);
    // Wrapped before the error check, so an image made before a later step failed is still
    // released.
    const std::unique_ptr<heif_image, ImageRelease> image(made);
    if (error.code != heif_error_Ok) return HeifFailure(path, error);

    // A picture with no metadata skips preparation and uses a default ResultMetadata; a
    // preparation failure is returned as it is.
    const Result<ResultMetadata> prepared =
        metadata.IsEmpty() ? ResultMetadata() : PrepareResultMetadata(metadata, picture.size());
    if (!prepared) return prepared.Problem();
    const ResultMetadata& blocks = *prepared;
    if (!blocks.IccProfile.isEmpty()) {
        // The profile is set on the image before encoding so that it goes into the coded picture.
        error = heif_image_set_raw_color_profile(image.get(), "prof", blocks.IccProfile.constData(),
                                                 static_cast<size_t>(blocks.IccProfile.size()));
        if (error.code != heif_error_Ok) return HeifFailure(path, error);
    }
    heif_image_handle* coded = nullptr;
    // A null options pointer leaves the encoder's own settings in place apart from the quality set
    // above.
    error = heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &coded);
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(coded);
    if (error.code != heif_error_Ok) return HeifFailure(path, error);
    error = AddMetadata(context.get(), handle.get(), blocks);
    if (error.code != heif_error_Ok) return HeifFailure(path, error);

    heif_writer writer{1, WriteOut};
    error = heif_context_write(context.get(), &writer, &out);
    if (error.code != heif_error_Ok) {
        // A write error recorded by SafeReplace is reported in preference to libheif's own error.
        if (!out.error().empty()) return WriteFailure(path, out);
        return HeifFailure(path, error);
    }
    if (!out.commit()) return WriteFailure(path, out);
    return std::nullopt;
}

}  // namespace marquetta
