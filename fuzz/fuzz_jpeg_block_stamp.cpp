// The batch's DCT-domain JPEG stamp on any bytes, in exact and in keep mode,
// with a small fixed mark at a fixed place and the source's metadata kept. It
// never crashes; a source either gives way to a re-encode, fails as
// unreadable (naming the file), or is stamped and written. A written result
// decodes cleanly to the source's size and, outside the MCUs the mark can
// reach and the one pixel that smooth chroma upsampling shares with their
// neighbours, to exactly the source's pixels.

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/batch/batch_output_names.h"
#include "core/batch/block_stamped_result.h"
#include "core/batch/output_formats.h"
#include "core/errors.h"
#include "core/export/jpeg_block_stamp.h"
#include "core/gdip/gdip_startup.h"
#include "core/image/jpeg_decoder.h"
#include "core/image/jpeg_scan_limit.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_file.h"
#include "core/watermark/render_watermark.h"
#include "fuzz_input_file.h"
#include "jpeg_census_of_input.h"

namespace {

// The system's libjpeg is not instrumented, and every input is decoded and
// encoded several times over: larger frames are left out, so that executions
// stay fast.
constexpr std::int64_t kMaxFuzzPixels = 160 * 120;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_jpeg_block_stamp: %s\n", what);
    std::abort();
}

// The render needs fonts, and fonts live in the GUI application object. It
// stays until the process ends, so that no input pays for its start.
struct RenderSession {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QGuiApplication application{argc, argv};
    marquetta::GdiplusSession graphics;
};

void startRenderSession() {
    static RenderSession* session = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new RenderSession;
    }();
    require(session->graphics.StartupStatus() == marquetta::Ok, "the graphics layer did not start");
}

marquetta::WatermarkStyle markStyle() {
    marquetta::WatermarkStyle style;
    style.WatermarkText = QStringLiteral("Fz");
    style.FontName = QStringLiteral("DejaVu Sans");
    style.FontSize = 12;
    style.BorderSize = 1;
    style.BorderColor = marquetta::MakeArgb(255, 50, 51, 142);
    style.InnerColor = marquetta::MakeArgb(255, 170, 196, 227);
    style.BackgroundColor = marquetta::MakeArgb(255, 255, 255, 255);
    return style;
}

marquetta::RenderSettings markPlace() {
    marquetta::RenderSettings settings;
    settings.HorzPlacement = marquetta::StringAlignmentCenter;
    settings.VertPlacement = marquetta::StringAlignmentCenter;
    settings.Angle = 10;
    return settings;
}

// The source's MCU in pixels, read by libjpeg itself rather than taken from
// the code under test.
struct HeaderReading {
    struct Err {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    } err{};
    jpeg_decompress_struct d{};

    HeaderReading() {
        d.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = [](j_common_ptr cinfo) {
            std::longjmp(reinterpret_cast<Err*>(cinfo->err)->jump, 1);
        };
        err.pub.emit_message = [](j_common_ptr, int) {};
    }
    ~HeaderReading() { jpeg_destroy_decompress(&d); }
    HeaderReading(const HeaderReading&) = delete;
    HeaderReading& operator=(const HeaderReading&) = delete;
};

bool readMcuSize(HeaderReading& job, const std::uint8_t* data, std::size_t size, QSize& mcu) {
    if (setjmp(job.err.jump)) return false;
    jpeg_create_decompress(&job.d);
    jpeg_mem_src(&job.d, data, static_cast<unsigned long>(size));
    jpeg_read_header(&job.d, TRUE);
    mcu = QSize(DCTSIZE * job.d.max_h_samp_factor, DCTSIZE * job.d.max_v_samp_factor);
    return true;
}

// Every pixel outside `changeable` is the same in both pictures.
bool sameOutside(const QImage& a, const QImage& b, const QRect& changeable) {
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] != rowB[x] && !changeable.contains(x, y)) return false;
        }
    }
    return true;
}

// The whole file, as the batch reads a source once.
QByteArray bytesOf(const QString& path) {
    marquetta::Result<QByteArray> bytes = marquetta::ReadJpegSource(path);
    require(bytes.HasValue(), "a file of the run cannot be read");
    return *bytes;
}

QImage decodePixels(const QString& path, bool mustBeClean) {
    const marquetta::Result<marquetta::DecodedJpeg> decoded =
        marquetta::decodeJpeg(path, bytesOf(path));
    require(decoded.HasValue(), "a decode fails");
    require(!mustBeClean || decoded->Damage.isEmpty(), "a written result decodes with damage");
    require(decoded->Image.format() == QImage::Format_RGB32, "a decode is not RGB32");
    return decoded->Image;
}

// True when the mode takes `source`: it can be read as coefficients and
// nothing makes it give way to a re-encode.
bool modeTakes(marquetta::JpegResults mode, const QString& source) {
    const marquetta::Result<marquetta::JpegBlockStamp> blocks =
        marquetta::JpegBlockStamp::Read(source, bytesOf(source), mode);
    return blocks && blocks->Fallback().isEmpty();
}

// One source through the batch's DCT-domain route, as marquetta-batch runs
// it with --jpeg and --backup: the result is written beside the source.
void stampIn(marquetta::JpegResults mode, const QString& source, QSize mcu) {
    const marquetta::WatermarkStyle style = markStyle();
    const marquetta::RenderSettings settings = markPlace();
    const marquetta::BatchOptions options{static_cast<int>(marquetta::BatchFormat::Jpg), true};
    const QString result = marquetta::BatchOutputNames(source, options.FormatIndex, true)->result;
    // Results made from the source's scan (keep's splice, exact's stream) are
    // also checked whole before they are written.
    marquetta::JpegBlockStampPolicy policy;
    policy.VerifyResult = true;
    const marquetta::Result<marquetta::BlockStampedResult> made =
        marquetta::SaveBlockStampedResult(source, bytesOf(source), mode, policy, style, settings, 1,
                                          options, marquetta::MetadataChoice::Keep);
    if (!made) {
        // Only a source the mode cannot read may fail: once the mode has
        // taken a source, a failure would end a file that a re-encode could
        // have stamped.
        const QString& message = made.Problem().Message;
        require(message.contains(source), "a failure does not name the file");
        if (modeTakes(mode, source)) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            require(false, "a source the mode took could not be stamped");
        }
        return;
    }
    const marquetta::BlockStampedResult& stamped = *made;
    require(!stamped.RenderFailure.has_value(), "the mark was not drawn");
    if (!stamped.Fallback.isEmpty()) return;
    require(!stamped.Saved.Problem.has_value(), "a JPEG result could not be written");

    const QImage clean = decodePixels(source, false);
    const QImage written = decodePixels(result, true);
    require(written.size() == clean.size(), "the result's size is not the source's");
    const QRect footprint = marquetta::WatermarkFootprint(style, settings, clean.size());
    if (footprint.isEmpty()) {
        require(written == clean, "a result without a mark differs from its source");
        return;
    }
    const QPoint first(footprint.left() / mcu.width() * mcu.width(),
                       footprint.top() / mcu.height() * mcu.height());
    const QPoint last((footprint.right() / mcu.width() + 1) * mcu.width() - 1,
                      (footprint.bottom() / mcu.height() + 1) * mcu.height() - 1);
    const QRect changeable = QRect(first, last).adjusted(-1, -1, 1, 1);
    require(sameOutside(clean, written, changeable),
            mode == marquetta::JpegResults::Exact
                ? "exact: a pixel outside the mark differs from the source's"
                : "keep: a pixel outside the mark differs from the source's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const marquetta::JpegScanCensus census = fuzzing::JpegCensusOf(data, size);
    if (census.TooManyScans || census.Width * census.Height > kMaxFuzzPixels) return 0;
    HeaderReading header;
    QSize mcu;
    if (!readMcuSize(header, data, size, mcu)) return 0;
    const std::int64_t width = header.d.image_width;
    const std::int64_t height = header.d.image_height;
    if (width * height > kMaxFuzzPixels) return 0;

    startRenderSession();
    const QString source =
        QString::fromStdString(fuzzing::writeScratchFile("source.jpg", data, size));
    for (marquetta::JpegResults mode :
         {marquetta::JpegResults::Exact, marquetta::JpegResults::KeepQuality}) {
        stampIn(mode, source, mcu);
    }
    return 0;
}
