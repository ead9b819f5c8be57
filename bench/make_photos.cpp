// Writes COUNT photo-like JPEGs (quality 100) of WIDTH × HEIGHT into FOLDER,
// named p00000.jpg, p00001.jpg, ...: smooth gradients with grain, each a
// little different, so that every picture costs what a small photo costs to
// decode and encode. Files already there are kept, so a corpus is made once.
// The many-file benchmark and scripts/distributed-demo.sh use it.
// usage: bench_make_photos FOLDER COUNT [WIDTH=640] [HEIGHT=480]
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>

#include "core/errors.h"
#include "core/image/picture_writers.h"

namespace {

QImage Photo(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 noise = static_cast<quint32>(seed) * 2654435761u + 1u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>((noise >> 16) % 12);
            row[x] = qRgb((x * 255 / width + grain + seed * 7) % 256,
                          (y * 255 / height + grain + seed * 3) % 256, (x + y + grain) % 256);
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: bench_make_photos FOLDER COUNT [WIDTH=640] [HEIGHT=480]\n");
        return 2;
    }
    const QDir folder(arguments[1]);
    const int count = arguments[2].toInt();
    const int width = arguments.size() > 3 ? arguments[3].toInt() : 640;
    const int height = arguments.size() > 4 ? arguments[4].toInt() : 480;
    if (count <= 0 || width <= 0 || height <= 0 || !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "bench_make_photos: bad folder, count or size\n");
        return 2;
    }
    for (int i = 0; i < count; ++i) {
        const QString name = folder.filePath(QStringLiteral("p%1.jpg").arg(i, 5, 10, QChar('0')));
        if (QFileInfo::exists(name)) continue;
        if (const std::optional<marquetta::Failure> failure =
                marquetta::WriteJpegFile(Photo(width, height, i), name)) {
            std::fprintf(stderr, "bench_make_photos: %s\n", qPrintable(failure->Message));
            return 1;
        }
    }
    return 0;
}
