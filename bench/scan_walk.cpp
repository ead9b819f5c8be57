// The cost of walking a JPEG's scan (the keep splice's walk: every MCU's
// symbols decoded, no dequantisation, no inverse DCT) beside libjpeg-turbo's
// own Huffman decode of the same file (jpeg_read_coefficients), and the
// cost of coding the scan whole anew symbol by symbol (what a source with
// tables fitted to it takes, here with the file's own tables, which must
// code every symbol: the standard ones), in MB of the file per second on
// one core; the best of REPEAT runs.
// usage: bench_scan_walk JPEG [REPEAT=5]
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <vector>

#include "core/export/jpeg_entropy_scan.h"
#include "core/export/jpeg_scan_recoder.h"

namespace {

double libjpegSeconds(const QByteArray& bytes) {
    QElapsedTimer timer;
    timer.start();
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    jpeg_read_coefficients(&d);
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double walkSeconds(const QByteArray& bytes, bool& walked) {
    QElapsedTimer timer;
    timer.start();
    marquetta::JpegEntropyScan scan;
    std::vector<marquetta::McuRowStart> rows;
    QString why;
    walked = marquetta::ReadEntropyScan(bytes, scan, why) &&
             marquetta::WalkEntropyScan(bytes, scan, rows, why);
    if (!walked) std::fprintf(stderr, "bench_scan_walk: %s\n", qPrintable(why));
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Negative when the file's tables do not code every symbol.
double transcodeSeconds(const QByteArray& bytes) {
    marquetta::JpegEntropyScan scan;
    QString why;
    if (!marquetta::ReadEntropyScan(bytes, scan, why) || !marquetta::ScanCodesEverySymbol(scan)) {
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    std::vector<marquetta::McuRowStart> rows;
    marquetta::ScanRecoder recoder(bytes, scan, scan, nullptr, out);
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    if (!recoder.codeUntil(total, {}, {nullptr, &rows}, why) || !recoder.finish({}, why)) {
        return -1;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scan_walk JPEG [REPEAT=5]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_scan_walk: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    double walk = 1e9;
    double library = 1e9;
    double transcode = 1e9;
    for (int i = 0; i < repeat; ++i) {
        bool walked = false;
        walk = std::min(walk, walkSeconds(bytes, walked));
        if (!walked) return 1;
        library = std::min(library, libjpegSeconds(bytes));
        transcode = std::min(transcode, transcodeSeconds(bytes));
    }
    const double megabytes = static_cast<double>(bytes.size()) / 1e6;
    std::printf("%.1f MB: walk %.3f s (%.1f MB/s), libjpeg coefficients %.3f s (%.1f MB/s)\n",
                megabytes, walk, megabytes / walk, library, megabytes / library);
    if (transcode > 0) {
        std::printf("  coded anew %.3f s (%.1f MB/s)\n", transcode, megabytes / transcode);
    }
    return 0;
}
