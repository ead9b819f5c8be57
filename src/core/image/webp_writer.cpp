/*
 * Encodes a QImage into a WebP file. The picture's emptiness and size are checked, the encoder is
 * configured and the target is opened through SafeReplace before any pixels are converted,
 * imported into a libwebp picture and encoded into memory. When the prepared metadata holds an ICC
 * profile, EXIF or XMP, a mux wraps the encoded bytes with those chunks; otherwise the encoder's
 * bytes are written as they are. EncodedWebp, WebpPicture and Muxer each own one libwebp object
 * and release it in their destructors, so every early return frees what was made.
 */
#include "core/image/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <QCoreApplication>

#include "core/image/result_metadata.h"
#include "core/image/straight_bgra.h"
#include "core/image/write_failure.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// libwebp's lossless effort, 0 (fastest) to 9 (smallest). Measured on a
// 12 MP photo-like picture: level 1 took 2.0 s of CPU for 10.8 MB, level 0
// 0.9 s for 6 % more, and level 6 (cwebp's -z default) some 18 s for no
// smaller a file; a batch of hundreds of photos feels every second of that.
constexpr int kLosslessLevel = 1;

// Owns the memory writer the encoder appends to; data() points into that buffer, so its WebPData
// is valid only while this object lives and must not be freed by the holder.
class EncodedWebp {
  public:
    EncodedWebp() { WebPMemoryWriterInit(&writer_); }
    ~EncodedWebp() { WebPMemoryWriterClear(&writer_); }
    EncodedWebp(const EncodedWebp&) = delete;
    EncodedWebp& operator=(const EncodedWebp&) = delete;

    WebPMemoryWriter* writer() { return &writer_; }
    WebPData data() const { return {writer_.mem, writer_.size}; }

  private:
    WebPMemoryWriter writer_;
};

// Owns the encoder's input picture; WebPPictureFree releases the buffers the import allocated,
// whichever way WriteWebpFile returns.
class WebpPicture {
  public:
    WebpPicture() { WebPPictureInit(&picture_); }
    ~WebpPicture() { WebPPictureFree(&picture_); }
    WebpPicture(const WebpPicture&) = delete;
    WebpPicture& operator=(const WebpPicture&) = delete;

    WebPPicture* get() { return &picture_; }

  private:
    WebPPicture picture_;
};

// WebPMuxCreate with copy_data 0 keeps a reference to the image bytes instead of copying them, so
// the EncodedWebp must outlive this object; mux_ is null when creation fails, and Add and Assemble
// then report false.
class Muxer {
  public:
    explicit Muxer(const WebPData& image) : mux_(WebPMuxCreate(&image, 0)) {}
    ~Muxer() {
        WebPMuxDelete(mux_);
        // The assembled buffer belongs to this object, so Assembled() is valid only while the
        // Muxer lives.
        WebPDataClear(&assembled_);
    }
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;

    // Adds a chunk unless `block` is empty; the block must outlive Assemble.
    bool Add(const char* fourcc, const QByteArray& block) {
        // An empty block succeeds before the null check, so a null mux fails only once a real
        // chunk is asked for.
        if (block.isEmpty()) return true;
        if (mux_ == nullptr) return false;
        const WebPData data{reinterpret_cast<const uint8_t*>(block.constData()),
                            static_cast<size_t>(block.size())};
        return WebPMuxSetChunk(mux_, fourcc, &data, 0) == WEBP_MUX_OK;
    }
    bool Assemble() { return mux_ != nullptr && WebPMuxAssemble(mux_, &assembled_) == WEBP_MUX_OK; }
    const WebPData& Assembled() const { return assembled_; }

  private:
    WebPMux* mux_;
    WebPData assembled_{};
};

// Codes without a message of their own fall through to the generic text carrying the code's
// number.
QString EncoderError(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
            return QCoreApplication::translate("marquetta::Pictures", "not enough memory");
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return QCoreApplication::translate("marquetta::Pictures",
                                               "the picture's size does not fit a WebP picture");
        case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
        case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        case VP8_ENC_ERROR_FILE_TOO_BIG:
            return QCoreApplication::translate("marquetta::Pictures",
                                               "the picture is too large for a WebP file");
        case VP8_ENC_OK:
        case VP8_ENC_ERROR_NULL_PARAMETER:
        case VP8_ENC_ERROR_INVALID_CONFIGURATION:
        case VP8_ENC_ERROR_BAD_WRITE:
        case VP8_ENC_ERROR_USER_ABORT:
        case VP8_ENC_ERROR_LAST:
            break;
    }
    return QCoreApplication::translate("marquetta::Pictures", "the WebP encoder failed (%1)")
        .arg(static_cast<int>(error));
}

// The same two codes EncoderError calls a shortage of memory; they make the failure Transient
// rather than a fault of the picture.
bool OutOfMemory(WebPEncodingError error) {
    return error == VP8_ENC_ERROR_OUT_OF_MEMORY || error == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY;
}

// Lossy sets only the quality; lossless takes the preset at kLosslessLevel and never reads
// quality. WebPValidateConfig rejects out-of-range values, e.g. a lossy quality of 150, and the
// caller reports any false as the quality being refused.
bool ConfigureEncoder(WebPConfig& config, WebpCompression compression, int quality) {
    if (!WebPConfigInit(&config)) return false;
    switch (compression) {
        case WebpCompression::Lossy:
            config.quality = static_cast<float>(quality);
            break;
        case WebpCompression::Lossless:
            if (!WebPConfigLosslessPreset(&config, kLosslessLevel)) return false;
            // Colours under transparent pixels stay as they are too.
            config.exact = 1;
            break;
    }
    return WebPValidateConfig(&config) != 0;
}

}  // namespace

std::optional<Failure> WriteWebpFile(const QImage& picture, const QString& path,
                                     WebpCompression compression, int quality,
                                     const PictureMetadata& metadata, const LinkPolicy& links) {
    if (picture.isNull()) {
        return WriteFailure(
            path, QCoreApplication::translate("marquetta::Pictures", "the picture is empty"));
    }
    // Checked up front so the message can name both sizes: a 20000 x 10000 picture is refused
    // here, not by the encoder.
    if (picture.width() > WEBP_MAX_DIMENSION || picture.height() > WEBP_MAX_DIMENSION) {
        return WriteFailure(
            path, QCoreApplication::translate("marquetta::Pictures",
                                              "a WebP picture is at most %1 pixels wide and high; "
                                              "this one is %2 x %3")
                      .arg(WEBP_MAX_DIMENSION)
                      .arg(picture.width())
                      .arg(picture.height()));
    }
    WebPConfig config;
    if (!ConfigureEncoder(config, compression, quality)) {
        return WriteFailure(path,
                            QCoreApplication::translate("marquetta::Pictures",
                                                        "the WebP encoder does not take quality %1")
                                .arg(quality));
    }
    // Told before the picture is encoded: a folder that takes no file costs
    // no encode.
    SafeReplace out(EncodeNativePath(path).toStdString(), SafeReplace::InPlace::Allowed, links);
    if (!out.open()) return WriteFailure(path, out);

    // The picture's own alpha decides between the BGRA and BGRX import, and bytesPerLine is passed
    // as the stride so any padding at a line's end is stepped over.
    const QImage rows = StraightBgra(picture);
    WebpPicture input;
    input.get()->width = rows.width();
    input.get()->height = rows.height();
    // Set before the import, which fills the ARGB form for lossless and converts to YUV for lossy.
    input.get()->use_argb = compression == WebpCompression::Lossless ? 1 : 0;
    const int stride = static_cast<int>(rows.bytesPerLine());
    const bool imported = rows.hasAlphaChannel()
                              ? WebPPictureImportBGRA(input.get(), rows.constBits(), stride)
                              : WebPPictureImportBGRX(input.get(), rows.constBits(), stride);
    // A failed import is reported as a shortage of memory and marked Transient.
    if (!imported) {
        return WriteFailure(path,
                            QCoreApplication::translate("marquetta::Pictures", "not enough memory"),
                            FailureKind::Transient);
    }
    EncodedWebp encoded;
    // WebPMemoryWrite appends each piece of output to the writer owned by encoded, which lives
    // until the function returns.
    input.get()->writer = WebPMemoryWrite;
    input.get()->custom_ptr = encoded.writer();
    if (!WebPEncode(&config, input.get())) {
        const WebPEncodingError error = input.get()->error_code;
        return WriteFailure(path, EncoderError(error),
                            OutOfMemory(error) ? FailureKind::Transient : FailureKind::Picture);
    }

    // Empty metadata skips PrepareResultMetadata and yields no blocks, so no mux is built; a
    // failed preparation returns its own problem as it is.
    const Result<ResultMetadata> prepared =
        metadata.IsEmpty() ? ResultMetadata() : PrepareResultMetadata(metadata, picture.size());
    if (!prepared) return prepared.Problem();
    const ResultMetadata& blocks = *prepared;
    WebPData file = encoded.data();
    std::optional<Muxer> mux;
    // Without any block, file still points at the encoder's buffer.
    if (!blocks.IccProfile.isEmpty() || !blocks.Exif.isEmpty() || !blocks.Xmp.isEmpty()) {
        mux.emplace(file);
        // The chain stops at the first false; Add skips each empty block.
        if (!mux->Add("ICCP", blocks.IccProfile) || !mux->Add("EXIF", blocks.Exif) ||
            !mux->Add("XMP ", blocks.Xmp) || !mux->Assemble()) {
            return WriteFailure(path, QCoreApplication::translate(
                                          "marquetta::Pictures",
                                          "the metadata cannot be put into the WebP container"));
        }
        // file now points into the mux's assembled buffer, which lives until mux leaves scope
        // after the write.
        file = mux->Assembled();
    }
    // commit runs only after a successful write, since || stops at the first failure.
    if (!out.write(file.bytes, file.size) || !out.commit()) return WriteFailure(path, out);
    return std::nullopt;
}

}  // namespace marquetta
