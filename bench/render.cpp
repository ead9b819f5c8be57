// Prints how long a full watermark render takes against the floor of restoring
// the clean picture (a memcpy of its bytes into an existing buffer), then what
// a fill with a 24 MP texture costs per render: decoded on every render, as
// the texture once was, through the window's cache, and decoded once; then
// the layout effects (a tiled mark of a hundred and more copies, a drop
// shadow) beside the single mark.
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"
#include "core/watermark/render_watermark.h"
#include "core/watermark/texture_cache.h"
#include "core/watermark/texture_file.h"
#include "core/watermark/tiled_mark.h"

using namespace marquetta;

namespace {

// Fifteen runs per figure, so the median taken below is the eighth fastest (index 7 of the sorted
// times).
constexpr int kRuns = 15;

// Times each call of fn on the steady clock and returns the middle of the sorted times, which
// keeps a single slow outlier from moving the figure; callers that want a warm start make one
// untimed call first.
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

// A fixed pattern with no randomness, so each size gives the same picture on every call; channels
// wrap through & 255, e.g. x = 40, y = 0 gives red (280 & 255) = 24.
QImage photoLike(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255);
    }
    return picture;
}

// A figure of a render that failed would mean nothing.
void render(const QImage& source, QImage& view, const WatermarkStyle& style,
            const RenderSettings& settings) {
    // Exits with status 1 on the first failure, so no table row is ever printed for a render that
    // did not happen.
    if (const std::optional<Failure> failure = RenderWatermark(source, view, style, settings)) {
        std::fprintf(stderr, "render failed: %s\n", qPrintable(failure->Text()));
        std::exit(1);
    }
}

struct Size {
    const char* name;
    int width, height;
};
// Pixel counts: 1600 × 1200 = 1.92 MP, 4000 × 3000 = 12 MP, 6000 × 4000 = 24 MP.
const Size kSizes[] = {{"2 MP", 1600, 1200}, {"12 MP", 4000, 3000}, {"24 MP", 6000, 4000}};

// The style is taken by value, so the font sizes set here do not reach the later tables.
void solidFill(WatermarkStyle style) {
    std::printf("%-6s %6s %12s %12s %7s\n", "size", "text", "render ms", "memcpy ms", "ratio");
    for (const Size& size : kSizes) {
        const QImage source = photoLike(size.width, size.height);
        QImage copy(source.size(), source.format());
        // The floor copies sizeInBytes, four bytes a pixel in RGB32: 48,000,000 bytes at 12 MP,
        // into a buffer allocated before timing starts.
        const double floor = medianMilliseconds([&] {
            std::memcpy(copy.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
        });
        for (float em : {68.0f, 400.0f}) {
            style.FontSize = em;
            QImage view;
            // An untimed first render lets view be allocated and anything lazily set up be ready,
            // so the timed runs measure only the render into an existing buffer.
            render(source, view, style, {});
            const double ms = medianMilliseconds([&] { render(source, view, style, {}); });
            // Ratio is render over copy: a 10 ms render beside a 2 ms copy prints 5.00x.
            std::printf("%-6s %5.0fpx %12.2f %12.2f %6.2fx\n", size.name, em, ms, floor,
                        ms / floor);
        }
    }
}

void textureFill(WatermarkStyle style) {
    QTemporaryDir folder;
    const QString textureFile = folder.filePath(QStringLiteral("texture.jpg"));
    // A quality-95 JPEG of the 24 MP pattern, so decoding the texture costs what a real photo's
    // decode costs.
    if (!photoLike(6000, 4000).save(textureFile, "JPEG", 95)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(textureFile));
        std::exit(1);
    }
    style.FontSize = 68;
    RenderSettings textured;
    textured.TextureFileName = textureFile;
    // Decoded once here; the "decoded once" column reuses this same texture on every render.
    textured.Texture = *DecodeTextureFile(textureFile);
    TextureCache cache;

    std::printf("\n24 MP JPEG texture, 68 px text, ms per render\n");
    std::printf("%-6s %8s %16s %14s %14s\n", "size", "solid", "decode each time", "window cache",
                "decoded once");
    for (const Size& size : kSizes) {
        const QImage source = photoLike(size.width, size.height);
        QImage view;
        const double solid = medianMilliseconds([&] { render(source, view, style, {}); });
        // The decode sits inside the timed lambda, so each of the fifteen runs pays a full 24 MP
        // JPEG decode.
        const double everyTime = medianMilliseconds([&] {
            RenderSettings settings = textured;
            settings.Texture = *DecodeTextureFile(textureFile);
            render(source, view, style, settings);
        });
        // Each render asks the cache for the texture by file name, so this column measures the
        // render plus one cache lookup.
        const double cached = medianMilliseconds([&] {
            RenderSettings settings = textured;
            settings.Texture = *cache.Get(textureFile);
            render(source, view, style, settings);
        });
        const double once = medianMilliseconds([&] { render(source, view, style, textured); });
        std::printf("%-6s %8.2f %16.2f %14.2f %14.2f\n", size.name, solid, everyTime, cached, once);
    }
}

// The number of copies a tiled render draws: the mark's box laid out as the
// render lays it out, then the pattern.
std::size_t tileCopies(const WatermarkStyle& style, const RenderSettings& settings, QSize picture) {
    // Rebuilds the mark's outline with the style's font, size, centred alignment and border pen in
    // the rectangle from the offset to the picture's size less one; the bounds include the pen's
    // width, and the number of shifts LayTiles returns is the number of copies.
    TGPGraphicsPath path(FillModeAlternate);
    TGPFontFamily family(style.FontName);
    TGPStringFormat format(0, LANG_NEUTRAL);
    format.SetAlign(StringAlignmentCenter);
    format.SetLineAlign(StringAlignmentCenter);
    TGPPen pen(style.BorderColor, style.BorderSize);
    path.AddPathString(
        style.WatermarkText, -1, &family, FontStyleRegular, style.FontSize,
        GpRect{settings.OffsetX, settings.OffsetY, picture.width() - 1, picture.height() - 1},
        &format);
    GpRectF bounds;
    path.GetBounds(&bounds, &pen);
    TilePattern pattern;
    pattern.MarkBounds = QRectF(bounds.X, bounds.Y, bounds.Width, bounds.Height);
    pattern.Angle = static_cast<float>(settings.Angle);
    pattern.GapPercent = settings.Effects.TileGapPercent;
    pattern.Stagger = settings.Effects.TileStagger;
    return LayTiles(pattern, picture).Shifts.size();
}

void layoutEffects(WatermarkStyle style) {
    style.FontSize = 68;
    RenderSettings single;
    RenderSettings tiled;
    tiled.Effects.Tiled = true;
    // Each variant starts from a copy of another: tiledTurned is tiled plus -30 degrees, and
    // tiledShadow below adds the shadow to that.
    RenderSettings tiledTurned = tiled;
    tiledTurned.Angle = -30;
    RenderSettings shadow;
    shadow.Effects.Shadow = true;
    RenderSettings wideShadow = shadow;
    wideShadow.Effects.ShadowBlur = 50;
    RenderSettings tiledShadow = tiledTurned;
    tiledShadow.Effects.Shadow = true;
    RenderSettings relative;
    relative.Effects.RelativeSizePercent = 30;

    // tiles chooses whether the copies column comes from tileCopies or is printed as 1.
    struct Case {
        const char* name;
        const RenderSettings* settings;
        bool tiles;
    };
    const Case cases[] = {
        {"single mark", &single, false},           {"tiled", &tiled, true},
        {"tiled, turned -30", &tiledTurned, true}, {"shadow, blur 4", &shadow, false},
        {"shadow, blur 50", &wideShadow, false},   {"tiled -30 + shadow", &tiledShadow, true},
        {"relative size 30 %", &relative, false},
    };
    std::printf("\nLayout and effects, 68 px text, ms per render (ratio to the single mark)\n");
    std::printf("%-6s %-20s %8s %10s %7s\n", "size", "effect", "copies", "render ms", "ratio");
    for (const Size& size : kSizes) {
        const QImage source = photoLike(size.width, size.height);
        QImage view;
        double singleMs = 0;
        for (const Case& effect : cases) {
            render(source, view, style, *effect.settings);
            const double ms =
                medianMilliseconds([&] { render(source, view, style, *effect.settings); });
            // single is the first case, so singleMs is set before any ratio divides by it; put
            // another case first and its ratio divides by zero.
            if (effect.settings == &single) singleMs = ms;
            const std::size_t copies =
                effect.tiles ? tileCopies(style, *effect.settings, source.size()) : 1;
            std::printf("%-6s %-20s %8zu %10.2f %6.2fx\n", size.name, effect.name, copies, ms,
                        ms / singleMs);
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // Set before the application is built so the platform plugin is chosen from it and the run
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    WatermarkStyle style;
    style.WatermarkText = QStringLiteral("(c) example.com 2026");
    style.FontName = QStringLiteral("DejaVu Sans");
    style.BorderSize = 2;
    // MakeArgb takes alpha first; 255 makes the border opaque.
    style.BorderColor = MakeArgb(255, 50, 51, 142);
    style.InnerColor = MakeArgb(255, 170, 196, 227);

    solidFill(style);
    textureFill(style);
    layoutEffects(style);
    return 0;
}
