#include "core/image/jpeg_decoder.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/image/jpeg_metadata_markers.h"
#include "core/image/jpeg_scan_limit.h"
#include "core/image/picture_file.h"

namespace marquetta {

namespace {

// libjpeg's default error_exit calls exit(); ours jumps back to the decoding
// function with the library's message.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (a file cut short, corrupt data that could be skipped) are counted
// by libjpeg in num_warnings and not printed; the first one is kept as the
// cause of the damage.
void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    if (cinfo->err->num_warnings == 0) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, err->firstWarning);
    }
    ++cinfo->err->num_warnings;
}

// Reads the file through its descriptor in bounded pieces, or, without a
// descriptor (fd < 0), hands over the bytes in memory at once.
struct Source {
    jpeg_source_mgr pub;
    int fd;
    int readErrno;
    JOCTET buffer[64 * 1024];
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    ssize_t n = 0;
    while (src->fd >= 0) {
        n = ::read(src->fd, src->buffer, sizeof src->buffer);
        if (n >= 0 || errno != EINTR) break;
    }
    if (n < 0) {
        src->readErrno = errno;
        ERREXIT(cinfo, JERR_FILE_READ);
    }
    if (n == 0) {
        // The file ends early: finish with an end-of-image marker, so that what
        // was read still makes a picture.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    if (count > 0) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void termSource(j_decompress_ptr) {}

// Everything that must survive a longjmp lives here, outside the function that
// calls setjmp, and has its destructor run by the caller.
struct Job {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Source src;
    QImage image;
    PictureMetadata metadata;
    std::vector<JSAMPLE> cmykRow;
    enum class Failure { None, Library, TooLarge, NoMemory } failure = Failure::None;
    qint64 width = 0;
    qint64 height = 0;

    Job() {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&src, 0, sizeof src);
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.emit_message = emitMessage;
        err.message[0] = '\0';
        err.firstWarning[0] = '\0';
    }
    ~Job() { jpeg_destroy_decompress(&cinfo); }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
};

// Adobe writes CMYK and YCCK inverted (0 means full ink); other writers do not.
void cmykRowToRgb32(const JSAMPLE* cmyk, QRgb* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

bool allocate(Job& job, int width, int height) {
    job.image = QImage(width, height, QImage::Format_RGB32);
    return !job.image.isNull();
}

// Reads up to the frame header; false when the picture is beyond the cap.
// May jump back to the caller's setjmp.
bool readHeader(Job& job, JpegMetadataMarkers markers) {
    jpeg_create_decompress(&job.cinfo);
    job.src.pub.init_source = initSource;
    job.src.pub.fill_input_buffer = fillInputBuffer;
    job.src.pub.skip_input_data = skipInputData;
    job.src.pub.resync_to_restart = jpeg_resync_to_restart;
    job.src.pub.term_source = termSource;
    job.cinfo.src = &job.src.pub;
    KeepJpegMetadataMarkers(&job.cinfo, markers);

    jpeg_read_header(&job.cinfo, TRUE);
    job.metadata = ReadJpegMetadata(&job.cinfo);
    job.width = job.cinfo.image_width;
    job.height = job.cinfo.image_height;
    if (!fitsPictureLimit(job.width, job.height)) {
        job.failure = Job::Failure::TooLarge;
        return false;
    }
    return true;
}

// Only this function calls setjmp; it holds no object with a destructor.
// Entropy-decodes every scan without making pixels, which finds the same
// damage as a full decode in a fraction of its time.
bool runScansOnly(Job& job) {
    if (setjmp(job.err.jump)) {
        job.failure = Job::Failure::Library;
        return false;
    }
    if (!readHeader(job, JpegMetadataMarkers::None)) return false;
    jpeg_read_coefficients(&job.cinfo);
    jpeg_finish_decompress(&job.cinfo);
    return true;
}

// Only this function calls setjmp; it holds no object with a destructor.
bool runHeaderOnly(Job& job) {
    if (setjmp(job.err.jump)) {
        job.failure = Job::Failure::Library;
        return false;
    }
    readHeader(job, JpegMetadataMarkers::Orientation);
    return true;
}

// Only this function calls setjmp; it holds no object with a destructor.
bool run(Job& job, QSize atLeast, JpegMetadataMarkers markers) {
    if (setjmp(job.err.jump)) {
        job.failure = Job::Failure::Library;
        return false;
    }
    if (!readHeader(job, markers)) return false;

    const bool cmyk =
        job.cinfo.jpeg_color_space == JCS_CMYK || job.cinfo.jpeg_color_space == JCS_YCCK;
    job.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;

    if (atLeast.isValid() && !atLeast.isEmpty()) {
        job.cinfo.scale_denom = 8;
        for (unsigned num = 1; num <= 8; ++num) {
            job.cinfo.scale_num = num;
            jpeg_calc_output_dimensions(&job.cinfo);
            if (job.cinfo.output_width >= static_cast<JDIMENSION>(atLeast.width()) &&
                job.cinfo.output_height >= static_cast<JDIMENSION>(atLeast.height())) {
                break;
            }
        }
    }

    jpeg_start_decompress(&job.cinfo);
    const int width = static_cast<int>(job.cinfo.output_width);
    const int height = static_cast<int>(job.cinfo.output_height);
    if (!allocate(job, width, height)) {
        job.width = width;
        job.height = height;
        job.failure = Job::Failure::NoMemory;
        return false;
    }
    if (cmyk) {
        job.cmykRow.resize(static_cast<size_t>(width) * 4);
        const bool inverted = job.cinfo.saw_Adobe_marker;
        while (job.cinfo.output_scanline < job.cinfo.output_height) {
            JSAMPROW row = job.cmykRow.data();
            const int y = static_cast<int>(job.cinfo.output_scanline);
            jpeg_read_scanlines(&job.cinfo, &row, 1);
            cmykRowToRgb32(row, reinterpret_cast<QRgb*>(job.image.scanLine(y)), width, inverted);
        }
    } else {
        JSAMPROW rows[16];
        while (job.cinfo.output_scanline < job.cinfo.output_height) {
            const int y = static_cast<int>(job.cinfo.output_scanline);
            const int count = std::min(16, height - y);
            for (int i = 0; i < count; ++i) rows[i] = job.image.scanLine(y + i);
            jpeg_read_scanlines(&job.cinfo, rows, static_cast<JDIMENSION>(count));
        }
    }
    jpeg_finish_decompress(&job.cinfo);
    return true;
}

std::optional<Failure> startAtFileStart(Job& job, const PictureFile& file) {
    job.src.fd = file.descriptor();
    if (::lseek(file.descriptor(), 0, SEEK_SET) != 0) {
        return pictureDamaged(file.path(), causeFromErrno(errno));
    }
    return std::nullopt;
}

// libjpeg reads `bytes` in place: they must outlive the job's reading.
void startInMemory(Job& job, const QByteArray& bytes) {
    job.src.fd = -1;
    job.src.pub.next_input_byte = reinterpret_cast<const JOCTET*>(bytes.constData());
    job.src.pub.bytes_in_buffer = static_cast<size_t>(bytes.size());
}

QString damageOf(const Job& job) {
    return job.err.pub.num_warnings > 0 ? QString::fromLocal8Bit(job.err.firstWarning) : QString();
}

Failure failureOf(const Job& job, const QString& path) {
    switch (job.failure) {
        case Job::Failure::TooLarge:
            return pictureTooLarge(path, job.width, job.height);
        case Job::Failure::NoMemory:
            return pictureNoMemory(path, job.width, job.height);
        case Job::Failure::None:
        case Job::Failure::Library:
            break;
    }
    if (job.src.readErrno != 0) return pictureCannotRead(path, job.src.readErrno);
    // A kind of JPEG libjpeg does not decode (12-bit samples, a height given
    // only at the end in a DNL marker) is no damage to the file.
    const int code = job.err.pub.msg_code;
    if (code == JERR_BAD_PRECISION || code == JERR_EMPTY_IMAGE) {
        return {QCoreApplication::translate("marquetta::Pictures",
                                            "%1 is a kind of JPEG that is not supported: %2")
                    .arg(quotedPath(path), QString::fromLocal8Bit(job.err.message)),
                QString()};
    }
    return pictureDamaged(path, QString::fromLocal8Bit(job.err.message));
}

}  // namespace

Result<QByteArray> readJpegFile(const PictureFile& file) {
    return readWhole(file, std::numeric_limits<qint64>::max());
}

Result<DecodedJpeg> decodeJpeg(const QString& path, const QByteArray& bytes, QSize atLeast,
                               JpegMetadataMarkers markers) {
    if (std::optional<Failure> failure = CheckJpegScanLimit(bytes, path))
        return std::move(*failure);
    Job job;
    startInMemory(job, bytes);
    if (!run(job, atLeast, markers)) return failureOf(job, path);
    return DecodedJpeg{std::move(job.image), std::move(job.metadata), damageOf(job)};
}

Result<PictureMetadata> readJpegHeaderMetadata(const PictureFile& file) {
    Job job;
    if (std::optional<Failure> failure = startAtFileStart(job, file)) return std::move(*failure);
    if (!runHeaderOnly(job)) return failureOf(job, file.path());
    return std::move(job.metadata);
}

Result<JpegHeader> readJpegHeader(const PictureFile& file) {
    Job job;
    if (std::optional<Failure> failure = startAtFileStart(job, file)) return std::move(*failure);
    if (!runHeaderOnly(job)) return failureOf(job, file.path());
    return JpegHeader{QSize(static_cast<int>(job.width), static_cast<int>(job.height)),
                      std::move(job.metadata)};
}

Result<JpegHeader> readJpegHeader(const QString& path, const QByteArray& bytes) {
    Job job;
    startInMemory(job, bytes);
    if (!runHeaderOnly(job)) return failureOf(job, path);
    return JpegHeader{QSize(static_cast<int>(job.width), static_cast<int>(job.height)),
                      std::move(job.metadata)};
}

Result<QString> checkJpegScans(const QString& path, const QByteArray& bytes) {
    if (std::optional<Failure> failure = CheckJpegScanLimit(bytes, path))
        return std::move(*failure);
    Job job;
    startInMemory(job, bytes);
    if (!runScansOnly(job)) return failureOf(job, path);
    return damageOf(job);
}

}  // namespace marquetta
