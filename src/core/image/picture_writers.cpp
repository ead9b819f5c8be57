/*
 * Encodes a QImage as a JPEG (libjpeg), a 24-bit BMP or a PNG (libspng), streaming through a
 * SafeReplace so that the file at `path` changes only when commit succeeds. Each writer first
 * refuses a null picture and, for JPEG and PNG, prepares the metadata. It then opens the output,
 * pulls rows from Rgb32Rows, which gives every format as BGRA bytes, packs them into the target
 * layout and commits. The JPEG path's libjpeg errors and write failures unwind by longjmp into
 * encodeJpeg, so its state lives in a JpegJob owned by the caller.
 */
#include "core/image/picture_writers.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <spng.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/image/jpeg_metadata_markers.h"
#include "core/image/result_metadata.h"
#include "core/image/safe_replace.h"
#include "core/image/write_failure.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// Only a null image fails here; each writer calls this before opening anything, so an empty
// picture leaves no trace on disk.
std::optional<Failure> requirePicture(const QImage& picture, const QString& path) {
    if (!picture.isNull()) return std::nullopt;
    return WriteFailure(path,
                        QCoreApplication::translate("marquetta::Pictures", "the picture is empty"));
}

// Hands out the picture's rows as 32-bit BGRA bytes (QRgb in memory). The
// 32-bit formats are read in place; any other format is converted a band of
// rows at a time, so no second full copy of the picture is ever made.
class Rgb32Rows {
  public:
    // direct_ holds for the three formats whose memory already is QRgb; a converted band keeps
    // alpha only when the source has an alpha channel.
    explicit Rgb32Rows(const QImage& picture)
        : picture_(picture),
          direct_(picture.format() == QImage::Format_RGB32 ||
                  picture.format() == QImage::Format_ARGB32 ||
                  picture.format() == QImage::Format_ARGB32_Premultiplied),
          target_(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32) {}

    // The returned pointer stays valid until the next call moves the band. A band starts at the
    // requested row and reaches forward: with 100 rows, y=0 converts rows 0..63 and y=64 converts
    // min(64, 36) = 36 rows, 64..99.
    const uchar* row(int y) {
        if (direct_) return picture_.constScanLine(y);
        if (band_.isNull() || y < bandStart_ || y >= bandStart_ + band_.height()) {
            bandStart_ = y;
            const int rows = std::min(kBandRows, picture_.height() - y);
            band_ = picture_.copy(0, y, picture_.width(), rows).convertToFormat(target_);
            // A failed conversion comes back as a null image; it is raised as std::bad_alloc,
            // which no writer here catches.
            if (band_.isNull()) throw std::bad_alloc();
        }
        // The band's own row index, counted from bandStart_.
        return band_.constScanLine(y - bandStart_);
    }

    // True when a pixel's colour is stored premultiplied by its alpha.
    bool premultiplied() const {
        // Converted bands are ARGB32 or RGB32, never premultiplied, so only a picture read in
        // place can need unpremultiplying.
        return direct_ && picture_.format() == QImage::Format_ARGB32_Premultiplied;
    }

  private:
    static constexpr int kBandRows = 64;
    // A reference: the picture must outlive this object.
    const QImage& picture_;
    const bool direct_;
    const QImage::Format target_;
    // Null until the first row of a non-32-bit picture is asked for.
    QImage band_;
    int bandStart_ = 0;
};

// Reports a failed replacement with the SafeReplace's own cause.
std::optional<Failure> commitOutput(SafeReplace& out, const QString& path) {
    if (!out.commit()) return WriteFailure(path, out);
    return std::nullopt;
}

// ---- JPEG ------------------------------------------------------------------

struct JpegErrorManager {
    // Must stay the first member: cinfo->err is cast back to JpegErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default, which ends the process; the text is formatted before jumping so
// WriteJpegFile can report it.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped rather than printed.
void jpegEmitMessage(j_common_ptr, int) {}

// Streams the encoder's output into the replacement in 64 KB pieces.
struct JpegDestination {
    // First member, because cinfo->dest is cast back to JpegDestination.
    jpeg_destination_mgr pub;
    SafeReplace* out;
    // Set only by jpegFailWrite, so a write failure can be told apart from a libjpeg error.
    bool failed;
    JOCTET buffer[64 * 1024];
};

void jpegInitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
}

// Unwinds the same way as a library error. err.message stays empty then, which is why
// WriteJpegFile checks failed first.
void jpegFailWrite(j_compress_ptr cinfo) {
    reinterpret_cast<JpegDestination*>(cinfo->dest)->failed = true;
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Returning TRUE tells libjpeg the buffer was emptied at once, with no suspension.
boolean jpegEmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    // libjpeg asks for the whole buffer to be written, whatever free_in_buffer says.
    if (!dest->out->write(dest->buffer, sizeof dest->buffer)) jpegFailWrite(cinfo);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
    return TRUE;
}

// Flushes the part-filled last buffer: after 100000 bytes, one 65536-byte buffer has gone out and
// used = 65536 - 31072 = 34464 remain.
void jpegTermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
    const size_t used = sizeof dest->buffer - dest->pub.free_in_buffer;
    if (used > 0 && !dest->out->write(dest->buffer, used)) jpegFailWrite(cinfo);
}

// Everything that must survive a longjmp lives here, outside the function
// that calls setjmp.
struct JpegJob {
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    JpegDestination dest;

    // Both structs start zeroed, so dest.failed is false until a write fails.
    explicit JpegJob(SafeReplace& out) {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&dest, 0, sizeof dest);
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = jpegErrorExit;
        err.pub.emit_message = jpegEmitMessage;
        err.message[0] = '\0';
        dest.out = &out;
        dest.pub.init_destination = jpegInitDestination;
        dest.pub.empty_output_buffer = jpegEmptyOutputBuffer;
        dest.pub.term_destination = jpegTermDestination;
    }
    // Releases libjpeg's memory whether encoding finished or jumped out.
    ~JpegJob() { jpeg_destroy_compress(&cinfo); }
    // cinfo.err and cinfo.dest point into this object, so a copy would point back at the original.
    JpegJob(const JpegJob&) = delete;
    JpegJob& operator=(const JpegJob&) = delete;
};

// Only this function calls setjmp; it holds no object with a destructor.
bool encodeJpeg(JpegJob& job, const QImage& picture, Rgb32Rows& rows,
                const JpegMetadataToWrite& metadata) {
    // setjmp returns nonzero when jpegErrorExit or jpegFailWrite jumps here; the job's state, kept
    // in the caller, is still readable.
    if (setjmp(job.err.jump)) return false;
    jpeg_create_compress(&job.cinfo);
    job.cinfo.dest = &job.dest.pub;
    job.cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    job.cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    job.cinfo.input_components = 4;
    // The fourth byte of each BGRA pixel is skipped, so no alpha reaches the file.
    job.cinfo.in_color_space = JCS_EXT_BGRX;
    // The library's defaults: baseline, YCbCr 4:2:0, JFIF, Huffman tables
    // of the standard, no progressive scans.
    jpeg_set_defaults(&job.cinfo);
    // TRUE keeps the quantisation tables in the baseline range.
    jpeg_set_quality(&job.cinfo, 100, TRUE);
    jpeg_start_compress(&job.cinfo, TRUE);
    // libjpeg takes markers only between jpeg_start_compress and the first scanline.
    WriteJpegResultMetadata(&job.cinfo, metadata);
    while (job.cinfo.next_scanline < job.cinfo.image_height) {
        // libjpeg reads input rows and never writes them.
        JSAMPROW row = const_cast<JSAMPROW>(rows.row(static_cast<int>(job.cinfo.next_scanline)));
        jpeg_write_scanlines(&job.cinfo, &row, 1);
    }
    // Writes the remaining data and calls jpegTermDestination, whose write can still fail and jump
    // back.
    jpeg_finish_compress(&job.cinfo);
    return true;
}

// ---- PNG -------------------------------------------------------------------

// Compression chosen for a watermarking batch: zlib level 3 with the
// "average" filter on every row. On photos it writes files about the size of
// GraphicsMagick's defaults (zlib level 7, adaptive filters) in a fraction of
// the time; higher levels cost far more time than they save bytes, and trying
// every filter per row costs time without making photos smaller.
constexpr int kPngCompressionLevel = 3;
constexpr int kPngFilters = SPNG_FILTER_CHOICE_AVG;

// A nonzero return stops libspng; the SafeReplace keeps its own error, which WritePngFile checks
// first.
int pngWrite(spng_ctx*, void* user, void* data, size_t length) {
    return static_cast<SafeReplace*>(user)->write(data, length) ? 0 : SPNG_IO_ERROR;
}

struct SpngContext {
    // Null when libspng cannot allocate; WritePngFile checks this before any use.
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    ~SpngContext() { spng_ctx_free(ctx); }
    SpngContext() = default;
    SpngContext(const SpngContext&) = delete;
    SpngContext& operator=(const SpngContext&) = delete;
};

// Stops at the first pixel whose alpha is not 255. A picture with an alpha channel that is fully
// opaque counts as opaque and is written as RGB. It reads its own pass of rows before the output
// is opened.
bool hasTransparentPixel(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return false;
    Rgb32Rows rows(picture);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(rows.row(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(p[x]) != 255) return true;
        }
    }
    return false;
}

// Attaches the result's metadata. A block libspng refuses is left out rather
// than failing the picture.
void setPngMetadata(spng_ctx* ctx, const ResultMetadata& metadata) {
    // The name "ICC profile" is fixed; the profile bytes point into the metadata and are not
    // copied here.
    if (!metadata.IccProfile.isEmpty()) {
        spng_iccp iccp{};
        std::strcpy(iccp.profile_name, "ICC profile");
        iccp.profile_len = static_cast<size_t>(metadata.IccProfile.size());
        iccp.profile = const_cast<char*>(metadata.IccProfile.constData());
        spng_set_iccp(ctx, &iccp);
    }
    if (!metadata.Exif.isEmpty()) {
        spng_exif exif{};
        exif.length = static_cast<size_t>(metadata.Exif.size());
        exif.data = const_cast<char*>(metadata.Exif.constData());
        spng_set_exif(ctx, &exif);
    }
    if (!metadata.Xmp.isEmpty()) {
        // Where XMP readers look for it in a PNG: an uncompressed iTXt chunk.
        spng_text text{};
        std::strcpy(text.keyword, "XML:com.adobe.xmp");
        text.type = SPNG_ITXT;
        text.length = static_cast<size_t>(metadata.Xmp.size());
        text.text = const_cast<char*>(metadata.Xmp.constData());
        // iTXt carries a language tag and a translated keyword; both are left empty.
        text.language_tag = const_cast<char*>("");
        text.translated_keyword = const_cast<char*>("");
        spng_set_text(ctx, &text, 1);
    }
}

}  // namespace

// Empty metadata skips preparation and yields no markers, so the file matches the overload without
// metadata. The ICC profile is kept apart from the markers because jpeg_write_icc_profile splits
// it over APP2 segments.
Result<JpegMetadataToWrite> JpegMetadataFor(const PictureMetadata& metadata, QSize size) {
    if (metadata.IsEmpty()) return JpegMetadataToWrite();
    const Result<ResultMetadata> result = PrepareResultMetadata(metadata, size);
    if (!result) return result.Problem();
    return JpegMetadataToWrite{JpegMetadataMarkersFor(*result), result->IccProfile};
}

// Must run after jpeg_start_compress and before the first scanline. Markers are written first,
// then the profile.
void WriteJpegResultMetadata(j_compress_ptr cinfo, const JpegMetadataToWrite& metadata) {
    for (const JpegMarker& marker : metadata.markers) {
        jpeg_write_marker(cinfo, marker.Code,
                          reinterpret_cast<const JOCTET*>(marker.Data.constData()),
                          static_cast<unsigned>(marker.Data.size()));
    }
    if (!metadata.iccProfile.isEmpty()) {
        jpeg_write_icc_profile(cinfo,
                               reinterpret_cast<const JOCTET*>(metadata.iccProfile.constData()),
                               static_cast<unsigned>(metadata.iccProfile.size()));
    }
}

std::optional<Failure> WriteJpegFile(const QImage& picture, const QString& path,
                                     const PictureMetadata& metadata, const LinkPolicy& links) {
    if (std::optional<Failure> failure = requirePicture(picture, path)) return failure;
    // Metadata is prepared before the output opens, so a failure here leaves no file behind.
    const Result<JpegMetadataToWrite> toWrite = JpegMetadataFor(metadata, picture.size());
    if (!toWrite) return toWrite.Problem();
    Rgb32Rows rows(picture);
    SafeReplace out(EncodeNativePath(path).toStdString(), SafeReplace::InPlace::Allowed, links);
    if (!out.open()) return WriteFailure(path, out);
    // Declared after out, so the job is destroyed first.
    JpegJob job(out);
    if (!encodeJpeg(job, picture, rows, *toWrite)) {
        // Drops the partly written replacement; the earlier file stays.
        out.cancel();
        if (job.dest.failed) return WriteFailure(path, out);
        return WriteFailure(path, QString::fromLocal8Bit(job.err.message));
    }
    return commitOutput(out, path);
}

std::optional<Failure> WriteJpegFile(const QImage& picture, const QString& path) {
    return WriteJpegFile(picture, path, PictureMetadata(), LinkPolicy());
}

std::optional<Failure> WriteBmpFile(const QImage& picture, const QString& path,
                                    const LinkPolicy& links) {
    if (std::optional<Failure> failure = requirePicture(picture, path)) return failure;
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, so (15 + 3) / 4 *
    // 4 = 16.
    const qint64 stride = (width * 3 + 3) / 4 * 4;
    constexpr qint64 kHeaderSize = 14 + 40;
    const qint64 fileSize = kHeaderSize + stride * height;
    // The header's size field has 32 bits. 40000 x 40000 needs a stride of 120000 times 40000
    // rows, 4.8e9 bytes, and is refused.
    if (fileSize > std::numeric_limits<quint32>::max()) {
        return WriteFailure(path,
                            QCoreApplication::translate("marquetta::Pictures",
                                                        "the picture is too large for a BMP file"));
    }

    // A 14-byte file header, then a 40-byte info header. The fields left zero are compression
    // (uncompressed) and the colour counts.
    uchar header[kHeaderSize] = {};
    // Fields are stored little-endian.
    auto put16 = [&](int at, quint32 v) {
        header[at] = static_cast<uchar>(v);
        header[at + 1] = static_cast<uchar>(v >> 8);
    };
    auto put32 = [&](int at, quint32 v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, static_cast<quint32>(fileSize));
    // Pixel data starts right after the two headers.
    put32(10, kHeaderSize);
    put32(14, 40);
    put32(18, static_cast<quint32>(width));
    put32(22, static_cast<quint32>(height));  // positive: rows stored bottom-up
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<quint32>(stride * height));
    // A negative resolution is written as 0.
    put32(38, static_cast<quint32>(std::max(0, picture.dotsPerMeterX())));
    put32(42, static_cast<quint32>(std::max(0, picture.dotsPerMeterY())));

    SafeReplace out(EncodeNativePath(path).toStdString(), SafeReplace::InPlace::Allowed, links);
    if (!out.open() || !out.write(header, sizeof header)) return WriteFailure(path, out);

    // Rows are gathered into a buffer of about 1 MB and written together.
    Rgb32Rows rows(picture);
    // Width 1000 gives a stride of 3000 and 1048576 / 3000 = 349 rows per write; a stride above 1
    // MB still writes one row at a time.
    const qint64 bandRows = std::max<qint64>(1, (1 << 20) / stride);
    // Zero-filled once; only width * 3 bytes of each row are overwritten, so the padding bytes
    // stay zero.
    std::vector<uchar> band(static_cast<size_t>(std::min(bandRows, height) * stride), 0);
    for (qint64 first = 0; first < height; first += bandRows) {
        const qint64 count = std::min(bandRows, height - first);
        for (qint64 i = 0; i < count; ++i) {
            // Bottom-up: band row i of the band at `first` holds picture row height - 1 - (first +
            // i).
            const uchar* in = rows.row(static_cast<int>(height - 1 - (first + i)));
            uchar* o = band.data() + i * stride;
            for (qint64 x = 0; x < width; ++x, in += 4, o += 3) {
                // The bytes B, G, R of each BGRA pixel are already in BMP's order; alpha is
                // dropped.
                o[0] = in[0];
                o[1] = in[1];
                o[2] = in[2];
            }
        }
        if (!out.write(band.data(), static_cast<size_t>(count * stride))) {
            return WriteFailure(path, out);
        }
    }
    return commitOutput(out, path);
}

std::optional<Failure> WritePngFile(const QImage& picture, const QString& path,
                                    const PictureMetadata& metadata, const LinkPolicy& links) {
    if (std::optional<Failure> failure = requirePicture(picture, path)) return failure;
    // Decided before the output opens, since it fixes the colour type in the header.
    const bool alpha = hasTransparentPixel(picture);
    const int width = picture.width();
    const int channels = alpha ? 4 : 3;

    SafeReplace out(EncodeNativePath(path).toStdString(), SafeReplace::InPlace::Allowed, links);
    if (!out.open()) return WriteFailure(path, out);
    SpngContext png;
    // Running out of memory is reported as transient.
    if (!png.ctx)
        return WriteFailure(path,
                            QCoreApplication::translate("marquetta::Pictures", "not enough memory"),
                            FailureKind::Transient);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(width);
    ihdr.height = static_cast<uint32_t>(picture.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    // Each step runs only when the one before it returned 0; the first nonzero status is kept for
    // the error path.
    int status = spng_set_png_stream(png.ctx, pngWrite, &out);
    if (status == 0) status = spng_set_ihdr(png.ctx, &ihdr);
    if (status == 0)
        status = spng_set_option(png.ctx, SPNG_IMG_COMPRESSION_LEVEL, kPngCompressionLevel);
    if (status == 0) status = spng_set_option(png.ctx, SPNG_FILTER_CHOICE, kPngFilters);
    // libspng keeps pointers to the blocks until the image is encoded.
    const Result<ResultMetadata> pngMetadata =
        metadata.IsEmpty() ? ResultMetadata() : PrepareResultMetadata(metadata, picture.size());
    if (!pngMetadata) {
        out.cancel();
        return pngMetadata.Problem();
    }
    if (status == 0) setPngMetadata(png.ctx, *pngMetadata);
    if (status == 0) {
        // With no buffer and the progressive flag, rows are handed over one at a time by
        // spng_encode_row; the finalize flag closes the file after the last row.
        status = spng_encode_image(png.ctx, nullptr, 0, SPNG_FMT_PNG,
                                   SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    }

    Rgb32Rows rows(picture);
    const bool premultiplied = rows.premultiplied();
    // Reused for every row: width 1000 with alpha needs 4000 bytes.
    std::vector<uchar> packed(static_cast<size_t>(width) * channels);
    for (int y = 0; status == 0 && y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rows.row(y));
        uchar* o = packed.data();
        if (alpha) {
            for (int x = 0; x < width; ++x, o += 4) {
                // PNG stores straight alpha, so premultiplied pixels are unpremultiplied first.
                const QRgb p = premultiplied ? qUnpremultiply(in[x]) : in[x];
                o[0] = static_cast<uchar>(qRed(p));
                o[1] = static_cast<uchar>(qGreen(p));
                o[2] = static_cast<uchar>(qBlue(p));
                o[3] = static_cast<uchar>(qAlpha(p));
            }
        } else {
            // Only RGB is taken here. When every alpha is 255, premultiplied and straight colours
            // are equal, so no conversion is needed.
            for (int x = 0; x < width; ++x, o += 3) {
                o[0] = static_cast<uchar>(qRed(in[x]));
                o[1] = static_cast<uchar>(qGreen(in[x]));
                o[2] = static_cast<uchar>(qBlue(in[x]));
            }
        }
        status = spng_encode_row(png.ctx, packed.data(), packed.size());
        // The last row finishes the image and reports SPNG_EOI.
        if (status == SPNG_EOI) status = 0;
    }
    if (status != 0) {
        // A SafeReplace error (a full disk, for example) is reported in place of libspng's generic
        // I/O code.
        if (!out.error().empty()) return WriteFailure(path, out);
        return WriteFailure(path, QString::fromUtf8(spng_strerror(status)),
                            status == SPNG_EMEM ? FailureKind::Transient : FailureKind::Picture);
    }
    return commitOutput(out, path);
}

// No metadata and the default LinkPolicy, which follows every link.
std::optional<Failure> WritePngFile(const QImage& picture, const QString& path) {
    return WritePngFile(picture, path, PictureMetadata(), LinkPolicy());
}

std::optional<Failure> WriteBmpFile(const QImage& picture, const QString& path) {
    return WriteBmpFile(picture, path, LinkPolicy());
}

}  // namespace marquetta
