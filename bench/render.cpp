// Prints how long a full watermark render takes against the floor of restoring
// the clean picture (a memcpy of its bytes into an existing buffer).
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/watermark/render_watermark.h"

using namespace marquetta;

namespace {

constexpr int kRuns = 15;

template <typename Fn>
double medianMilliseconds(Fn&& fn) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QImage photoLike(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255);
    }
    return picture;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    struct Size {
        const char* name;
        int width, height;
    };
    const Size sizes[] = {{"2 MP", 1600, 1200}, {"12 MP", 4000, 3000}, {"24 MP", 6000, 4000}};

    WatermarkStyle style;
    style.WatermarkText = QStringLiteral("(c) example.com 2026");
    style.FontName = QStringLiteral("DejaVu Sans");
    style.BorderSize = 2;
    style.BorderColor = MakeArgb(255, 50, 51, 142);
    style.InnerColor = MakeArgb(255, 170, 196, 227);

    std::printf("%-6s %6s %12s %12s %7s\n", "size", "text", "render ms", "memcpy ms", "ratio");
    for (const Size& size : sizes) {
        const QImage source = photoLike(size.width, size.height);
        QImage copy(source.size(), source.format());
        const double floor = medianMilliseconds([&] {
            std::memcpy(copy.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
        });
        for (float em : {68.0f, 400.0f}) {
            style.FontSize = em;
            QImage view;
            RenderWatermark(source, view, style, {});
            const double render =
                medianMilliseconds([&] { RenderWatermark(source, view, style, {}); });
            std::printf("%-6s %5.0fpx %12.2f %12.2f %6.2fx\n", size.name, em, render, floor,
                        render / floor);
        }
    }
    return 0;
}
