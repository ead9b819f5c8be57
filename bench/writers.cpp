// Times the picture writers and decoders on photo-like pictures of 12 and 24
// megapixels, next to GraphicsMagick (PNG) and libjpeg-turbo's cjpeg (JPEG at
// quality 100) working on the same pixels in the same run; the WebP and AVIF
// writers at their start quality, which have no peer here.
//
// Usage: bench_writers [runs] [folder]
// The folder defaults to a temporary one in /dev/shm when it exists: on tmpfs
// the final fsync of our writers costs nothing and the peers do not flush
// either, so both sides are timed without the flush to disk.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/errors.h"
#include "core/image/avif_writer.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/image/webp_writer.h"

using namespace marquetta;

namespace {

// Smooth, large-scale colour changes like sky and skin, with sensor-like
// noise on top: compresses about as well as a real photo.
QImage photoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The seed is fixed, so each run builds the same picture for a given size and the timings
    // compare the same pixels from run to run.
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double base[3] = {
                120 + 90 * std::sin(3.1 * u + 1.3 * v) * std::cos(2.3 * v),
                110 + 80 * std::sin(2.2 * v + 0.7) * std::cos(4.1 * u * v + u),
                100 + 70 * std::cos(5.3 * u - 2.9 * v) * std::sin(1.7 * u + 0.4),
            };
            // Sensor noise after demosaicing is mostly in the brightness: about
            // ±3 levels shared by the channels, plus one level of colour noise.
            seed = seed * 1664525u + 1013904223u;
            // Two 2-bit fields of the seed, each 0 to 3, sum to 0 to 6, and subtracting 3 gives -3
            // to +3; fields 3 and 1 give +1.
            const int luma = int((seed >> 24) & 3) + int((seed >> 16) & 3) - 3;
            int c[3];
            for (int k = 0; k < 3; ++k) {
                // Each channel takes its own seed bit (bits 4, 6 and 8) as 0 or 1, which is the
                // colour noise on top of the shared brightness noise.
                const int chroma = int((seed >> (4 + 2 * k)) & 1);
                // The bases stay between 30 and 210, so after the noise the clamp to 0 to 255 only
                // guards the range.
                c[k] = std::clamp(int(base[k]) + luma + chroma, 0, 255);
            }
            row[x] = qRgb(c[0], c[1], c[2]);
        }
    }
    return image;
}

// One printed row: the median time of a job and the size of the file it wrote.
struct Figure {
    double medianMs = 0;
    qint64 bytes = 0;
};

// Takes the upper middle on an even count, so sorted times 1, 2, 3, 4 give 3; the vector must not
// be empty, which main's minimum of one run ensures.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double timeMs(const std::function<void()>& job) {
    QElapsedTimer timer;
    timer.start();
    job();
    return timer.nsecsElapsed() / 1e6;
}

// The size is read after the last run, so it is the file from that run; an empty output name gives
// 0 bytes.
Figure measure(int runs, const std::function<void()>& job, const QString& output) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(timeMs(job));
    return {median(times), output.isEmpty() ? 0 : QFileInfo(output).size()};
}

// Ours and the peer take turns, so that both meet the same load from other
// programs on the machine.
std::pair<Figure, Figure> measurePair(int runs, const std::function<void()>& ours,
                                      const QString& ourOutput, const std::function<void()>& peer,
                                      const QString& peerOutput) {
    // Each pass times ours and then the peer, and the medians are taken separately.
    std::vector<double> ourTimes, peerTimes;
    for (int i = 0; i < runs; ++i) {
        ourTimes.push_back(timeMs(ours));
        peerTimes.push_back(timeMs(peer));
    }
    // Both sizes are read after the final pair, from the files that pair wrote.
    return {{median(ourTimes), QFileInfo(ourOutput).size()},
            {median(peerTimes), QFileInfo(peerOutput).size()}};
}

// Waits with no time limit; a tool that does not start, crashes or exits non-zero ends the
// benchmark with its standard error.
void runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
}

// A write that fails ends the benchmark: its time would be a failure's.
void writtenOrExit(const std::optional<Failure>& failure) {
    if (!failure) return;
    std::fprintf(stderr, "%s\n", qPrintable(failure->Message));
    std::exit(1);
}

// A failed decode ends the benchmark through the same report as a failed write.
void loadedOrExit(const Result<QImage>& loaded) {
    if (!loaded) writtenOrExit(loaded.Problem());
}

// Raw PPM (P6) of the same pixels, for cjpeg.
void writePpm(const QImage& picture, const QString& path) {
    QFile file(path);
    // A file that cannot be opened ends the process with status 1 and no message.
    if (!file.open(QIODevice::WriteOnly)) std::exit(1);
    // The P6 header: width, height and a maximum sample of 255, followed by the raw samples.
    file.write(
        QStringLiteral("P6\n%1 %2\n255\n").arg(picture.width()).arg(picture.height()).toLatin1());
    // One buffer of three bytes per pixel is reused for every row; the fourth byte of each RGB32
    // pixel is not written.
    QByteArray row(picture.width() * 3, '\0');
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            row[3 * x] = char(qRed(in[x]));
            row[3 * x + 1] = char(qGreen(in[x]));
            row[3 * x + 2] = char(qBlue(in[x]));
        }
        file.write(row);
    }
}

void printRow(const char* what, const Figure& f) {
    std::printf("  %-34s %9.1f ms %12lld bytes\n", what, f.medianMs,
                static_cast<long long>(f.bytes));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric or zero argument still gives one run, so no median is taken of an empty list.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2])
                         : QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                     : QDir::tempPath();
    // QTemporaryDir replaces the XXXXXX and removes the folder with everything in it when it goes
    // out of scope.
    QTemporaryDir dir(base + QStringLiteral("/bench_writers-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(base));
        return 1;
    }
    // An empty result means the tool is not on the PATH; both are needed for the comparison.
    const QString gm = QStandardPaths::findExecutable(QStringLiteral("gm"));
    const QString cjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    std::printf("folder %s, median of %d runs each\n", qPrintable(dir.path()), runs);
    if (gm.isEmpty() || cjpeg.isEmpty()) {
        std::printf("peers missing (apt-get install -y graphicsmagick libjpeg-turbo-progs)\n");
    }

    // 4000 x 3000 is 12 megapixels and 6000 x 4000 is 24.
    for (const QSize size : {QSize(4000, 3000), QSize(6000, 4000)}) {
        const QImage picture = photoLike(size.width(), size.height());
        // The same names serve both sizes, so the larger picture's writes overwrite the smaller's
        // files.
        const QString jpg = dir.filePath(QStringLiteral("ours.jpg"));
        const QString bmp = dir.filePath(QStringLiteral("ours.bmp"));
        const QString png = dir.filePath(QStringLiteral("ours.png"));
        std::printf("\n%d x %d (%.0f MP)\n", size.width(), size.height(),
                    size.width() * double(size.height()) / 1e6);

        // The jobs capture the picture and paths by reference and are reused in both the solo and
        // the paired measurements below.
        const auto writeJpeg = [&] { writtenOrExit(WriteJpegFile(picture, jpg)); };
        const auto writeBmp = [&] { writtenOrExit(WriteBmpFile(picture, bmp)); };
        const auto writePng = [&] { writtenOrExit(WritePngFile(picture, png)); };
        // The BMP is written first because the BMP load and gm convert both read the file it
        // leaves.
        printRow("WriteBmpFile", measure(runs, writeBmp, bmp));
        printRow("LoadPicture of the BMP", measure(
                                               runs, [&] { loadedOrExit(LoadPicture(bmp)); }, bmp));
        const QString webp = dir.filePath(QStringLiteral("ours.webp"));
        const QString avif = dir.filePath(QStringLiteral("ours.avif"));
        // The lossy and lossless writes share one path; each size is read right after its own
        // runs, so each row shows its own file.
        printRow(
            "WriteWebpFile (quality 90)",
            measure(
                runs,
                [&] { writtenOrExit(WriteWebpFile(picture, webp, WebpCompression::Lossy, 90, {})); },
                webp));
        printRow("WriteWebpFile (lossless)",
                 measure(
                     runs,
                     [&] {
                         writtenOrExit(
                             WriteWebpFile(picture, webp, WebpCompression::Lossless, 90, {}));
                     },
                     webp));
        printRow("WriteAvifFile (quality 90)",
                 measure(
                     runs, [&] { writtenOrExit(WriteAvifFile(picture, avif, 90, {})); }, avif));
        // Without both peers ours is timed alone, and the continue skips the paired rows and the
        // ratios.
        if (gm.isEmpty() || cjpeg.isEmpty()) {
            printRow("WriteJpegFile (quality 100)", measure(runs, writeJpeg, jpg));
            printRow("WritePngFile", measure(runs, writePng, png));
            // Reads the JPEG left by the WriteJpegFile runs just above, so the order of these rows
            // matters.
            printRow("LoadPicture of the JPEG",
                     measure(
                         runs, [&] { loadedOrExit(LoadPicture(jpg)); }, jpg));
            continue;
        }

        const QString ppm = dir.filePath(QStringLiteral("peer.ppm"));
        // The PPM is written outside any timing, so cjpeg's time covers only reading and encoding
        // it.
        writePpm(picture, ppm);
        const QString gmPng = dir.filePath(QStringLiteral("gm.png"));
        const QString cjpegJpg = dir.filePath(QStringLiteral("cjpeg.jpg"));
        const auto [jpegOurs, jpegCjpeg] = measurePair(
            runs, writeJpeg, jpg,
            [&] {
                runTool(cjpeg, {QStringLiteral("-quality"), QStringLiteral("100"),
                                QStringLiteral("-outfile"), cjpegJpg, ppm});
            },
            cjpegJpg);
        const auto [pngOurs, pngGm] = measurePair(
            runs, writePng, png,
            [&] {
                // gm converts the BMP written by WriteBmpFile, so both PNG writers start from the
                // same pixels.
                runTool(gm, {QStringLiteral("convert"), bmp, gmPng});
            },
            gmPng);
        printRow("WriteJpegFile (quality 100)", jpegOurs);
        printRow("cjpeg -quality 100 x.ppm", jpegCjpeg);
        printRow("WritePngFile", pngOurs);
        printRow("gm convert x.bmp x.png", pngGm);
        // Loads the JPEG from the last paired run of WriteJpegFile.
        printRow("LoadPicture of the JPEG",
                 measure(
                     runs, [&] { loadedOrExit(LoadPicture(jpg)); }, jpg));
        // A figure above 1 means ours is faster: gm at 300 ms and ours at 150 ms print 2.00x.
        std::printf("  PNG: ours %.2fx faster than gm, file %.3f of gm's\n",
                    pngGm.medianMs / pngOurs.medianMs, double(pngOurs.bytes) / pngGm.bytes);
        // Here the time is a fraction, so below 1 means ours is faster; the size fraction likewise
        // means ours is smaller.
        std::printf("  JPEG: ours takes %.3f of cjpeg's time, file %.3f of cjpeg's\n",
                    jpegOurs.medianMs / jpegCjpeg.medianMs,
                    double(jpegOurs.bytes) / jpegCjpeg.bytes);
        // The PPM is deleted now; the other files are overwritten by the next size and go with the
        // folder at the end.
        QFile::remove(ppm);
    }
    return 0;
}
