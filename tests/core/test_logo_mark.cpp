#include <QPainter>
#include <QtTest>
#include <functional>

#include "core/batch/style_hash.h"
#include "core/gdip/gdip_types.h"
#include "core/settings/ini_file.h"
#include "core/settings/layout_effects_settings.h"
#include "core/watermark/logo_arrangement.h"
#include "core/watermark/logo_cache.h"
#include "core/watermark/logo_picture.h"
#include "core/watermark/render_watermark.h"
#include "testutils.h"

using namespace marquetta;

// The picture mark: where the logo and the text go in one mark, the logo's
// size in each unit, the drawn pixels alone and beside the text (turned,
// tiled, sized to the picture), an SVG drawn sharp at any size, the bounds
// the DCT-domain modes rely on, and a logo that cannot be used.
namespace {

const QRgb kWhite = qRgb(255, 255, 255);

bool Red(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// The smallest box that holds every pixel for which `take` holds.
QRect BoxOf(const QImage& picture, const std::function<bool(QRgb)>& take) {
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (take(picture.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

qsizetype CountOf(const QImage& picture, const std::function<bool(QRgb)>& take) {
    qsizetype count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) count += take(picture.pixel(x, y)) ? 1 : 0;
    return count;
}

// The text's ink: drawn in blue, neither the white picture nor the red logo.
bool Ink(QRgb pixel) {
    return pixel != kWhite && !Red(pixel);
}

// A red logo of 40 × 20 pixels, opaque.
QString WriteRedLogo(const testutils::Sandbox& sandbox, const QString& name = "logo.png") {
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(qRgb(255, 0, 0));
    const QString path = sandbox.path(name);
    return logo.save(path, "PNG") ? path : QString();
}

WatermarkStyle BlueText(const QString& text = QStringLiteral("Mark")) {
    WatermarkStyle style;
    style.WatermarkText = text;
    style.FontName = QStringLiteral("DejaVu Sans");
    style.FontSize = 40;
    style.BorderSize = 0;
    style.BorderColor = MakeArgb(0, 0, 0, 255);
    style.InnerColor = MakeArgb(255, 0, 0, 255);
    return style;
}

RenderSettings WithLogo(const QString& file, LogoPosition at, int horz = StringAlignmentNear,
                        int vert = StringAlignmentNear) {
    RenderSettings settings;
    settings.HorzPlacement = horz;
    settings.VertPlacement = vert;
    settings.Effects.LogoFile = file;
    settings.Effects.LogoAt = at;
    settings.Effects.LogoSize = 20;
    settings.Effects.LogoSizeIn = LogoSizeUnit::Pixels;
    settings.Logo = LogoPicture::Load(file);
    return settings;
}

QImage Drawn(const WatermarkStyle& style, const RenderSettings& settings, QSize size = {400, 300},
             std::optional<Failure>* failure = nullptr) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(kWhite);
    const std::optional<Failure> drawn = DrawWatermark(picture, style, settings);
    if (failure != nullptr) *failure = drawn;
    return picture;
}

struct Arranged {
    QRectF Bounds;
    QRectF Logo;
    QPointF TextShift;
    bool DrawsText;
};

}  // namespace

Q_DECLARE_METATYPE(LogoGeometry)
Q_DECLARE_METATYPE(LogoPosition)
Q_DECLARE_METATYPE(LogoSizeUnit)
Q_DECLARE_METATYPE(Arranged)

class TestLogoMark : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Boxes worked out by hand for a text at (100, 50) of 200 × 40 and a
    // logo of 30 × 60 with a gap of 10.
    void arrangement_data() {
        QTest::addColumn<LogoGeometry>("geometry");
        QTest::addColumn<Arranged>("expected");
        const auto geometry = [](LogoPosition at, int horz, int vert, QRectF text) {
            LogoGeometry g;
            g.Position = at;
            g.LogoSize = QSize(30, 60);
            g.Gap = 10;
            g.Horz = horz;
            g.Vert = vert;
            g.TextBounds = text;
            g.Layout = QRectF(10, 20, 639, 479);
            return g;
        };
        const QRectF text(100, 50, 200, 40);
        constexpr int kNear = StringAlignmentNear;
        constexpr int kCentre = StringAlignmentCenter;
        constexpr int kFar = StringAlignmentFar;
        QTest::newRow("left, near")
            << geometry(LogoPosition::Left, kNear, kNear, text)
            << Arranged{{100, 50, 240, 60}, {100, 50, 30, 60}, {40, 10}, true};
        QTest::newRow("right, near")
            << geometry(LogoPosition::Right, kNear, kNear, text)
            << Arranged{{100, 50, 240, 60}, {310, 50, 30, 60}, {0, 10}, true};
        QTest::newRow("above, near")
            << geometry(LogoPosition::Above, kNear, kNear, text)
            << Arranged{{100, 50, 200, 110}, {185, 50, 30, 60}, {0, 70}, true};
        QTest::newRow("below, near")
            << geometry(LogoPosition::Below, kNear, kNear, text)
            << Arranged{{100, 50, 200, 110}, {185, 100, 30, 60}, {0, 0}, true};
        QTest::newRow("left, centred")
            << geometry(LogoPosition::Left, kCentre, kCentre, text)
            << Arranged{{80, 40, 240, 60}, {80, 40, 30, 60}, {20, 0}, true};
        QTest::newRow("right, far")
            << geometry(LogoPosition::Right, kFar, kFar, text)
            << Arranged{{60, 30, 240, 60}, {270, 30, 30, 60}, {-40, -10}, true};
        QTest::newRow("below, far")
            << geometry(LogoPosition::Below, kFar, kFar, text)
            << Arranged{{100, -20, 200, 110}, {185, 30, 30, 60}, {0, -70}, true};
        // The logo keeps to whole pixels; the text keeps its fraction.
        QTest::newRow("left, a text at a fraction")
            << geometry(LogoPosition::Left, kNear, kNear, {100.25, 50.5, 200, 40})
            << Arranged{{100, 51, 240.25, 60}, {100, 51, 30, 60}, {40, 10}, true};
        QTest::newRow("alone, near") << geometry(LogoPosition::Alone, kNear, kNear, text)
                                     << Arranged{{10, 20, 30, 60}, {10, 20, 30, 60}, {}, false};
        QTest::newRow("alone, centred")
            << geometry(LogoPosition::Alone, kCentre, kCentre, text)
            << Arranged{{315, 230, 30, 60}, {315, 230, 30, 60}, {}, false};
        QTest::newRow("alone, far") << geometry(LogoPosition::Alone, kFar, kFar, text)
                                    << Arranged{{619, 439, 30, 60}, {619, 439, 30, 60}, {}, false};
        QTest::newRow("beside a text that draws nothing")
            << geometry(LogoPosition::Left, kFar, kNear, QRectF())
            << Arranged{{619, 20, 30, 60}, {619, 20, 30, 60}, {}, false};
    }
    void arrangement() {
        QFETCH(LogoGeometry, geometry);
        QFETCH(Arranged, expected);
        const MarkArrangement mark = ArrangeMark(geometry);
        QCOMPARE(mark.Bounds, expected.Bounds);
        QCOMPARE(mark.Logo, expected.Logo);
        QCOMPARE(mark.DrawsText, expected.DrawsText);
        if (expected.DrawsText) QCOMPARE(mark.TextShift, expected.TextShift);
    }

    void logoSize_data() {
        QTest::addColumn<LogoSizeUnit>("unit");
        QTest::addColumn<double>("size");
        QTest::addColumn<QSizeF>("natural");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("pixels high")
            << LogoSizeUnit::Pixels << 50.0 << QSizeF(200, 100) << QSize(100, 50);
        QTest::newRow("half the font size")
            << LogoSizeUnit::TextHeight << 50.0 << QSizeF(200, 100) << QSize(68, 34);
        QTest::newRow("a tenth of the picture")
            << LogoSizeUnit::PictureWidth << 10.0 << QSizeF(200, 100) << QSize(100, 50);
        QTest::newRow("never below a pixel")
            << LogoSizeUnit::Pixels << 1.0 << QSizeF(1, 500) << QSize(1, 1);
        QTest::newRow("a drawing without size")
            << LogoSizeUnit::Pixels << 10.0 << QSizeF() << QSize();
    }
    void logoSize() {
        QFETCH(LogoSizeUnit, unit);
        QFETCH(double, size);
        QFETCH(QSizeF, natural);
        QFETCH(QSize, expected);
        QCOMPARE(LogoSizeFor(unit, size, natural, 68.0, 1000), expected);
    }

    // A logo alone lies where the placement puts the text's box: at the
    // offsets, centred, or at the far corner.
    void aloneOnThePicture_data() {
        QTest::addColumn<int>("horz");
        QTest::addColumn<int>("vert");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("top left, moved") << int(StringAlignmentNear) << int(StringAlignmentNear)
                                         << QPoint(10, 20) << QRect(10, 20, 40, 20);
        // The layout is 399 × 299: (399 - 40) / 2 = 179.5 and (299 - 20) / 2 = 139.5.
        QTest::newRow("centre") << int(StringAlignmentCenter) << int(StringAlignmentCenter)
                                << QPoint() << QRect(180, 140, 40, 20);
        QTest::newRow("bottom right") << int(StringAlignmentFar) << int(StringAlignmentFar)
                                      << QPoint() << QRect(359, 279, 40, 20);
    }
    void aloneOnThePicture() {
        QFETCH(int, horz);
        QFETCH(int, vert);
        QFETCH(QPoint, offset);
        QFETCH(QRect, expected);
        testutils::Sandbox sandbox;
        RenderSettings settings = WithLogo(WriteRedLogo(sandbox), LogoPosition::Alone, horz, vert);
        settings.OffsetX = offset.x();
        settings.OffsetY = offset.y();
        std::optional<Failure> failure;
        const QImage picture = Drawn(BlueText(), settings, {400, 300}, &failure);
        QVERIFY2(!failure, qPrintable(failure ? failure->Message : QString()));
        QCOMPARE(BoxOf(picture, Red), expected);
        QCOMPARE(CountOf(picture, Red), qsizetype{40 * 20});
        // Alone: no text is drawn.
        QCOMPARE(CountOf(picture, Ink), qsizetype{0});
    }

    // Beside the text the logo keeps the gap to the text's ink and is
    // centred on it across the side they share.
    void besideTheText_data() {
        QTest::addColumn<LogoPosition>("at");
        QTest::newRow("left") << LogoPosition::Left;
        QTest::newRow("right") << LogoPosition::Right;
        QTest::newRow("above") << LogoPosition::Above;
        QTest::newRow("below") << LogoPosition::Below;
    }
    void besideTheText() {
        QFETCH(LogoPosition, at);
        testutils::Sandbox sandbox;
        RenderSettings settings =
            WithLogo(WriteRedLogo(sandbox), at, StringAlignmentCenter, StringAlignmentCenter);
        settings.Effects.LogoGap = 12;
        const QImage picture = Drawn(BlueText(), settings);
        const QRect logo = BoxOf(picture, Red);
        const QRect ink = BoxOf(picture, Ink);
        QCOMPARE(logo.size(), QSize(40, 20));
        QVERIFY(!ink.isEmpty());
        // The ink lies within the text's bounds, which antialiasing passes
        // by up to a pixel.
        const auto near = [](double a, double b, double within) {
            return std::abs(a - b) <= within;
        };
        const QPointF logoCentre = QRectF(logo).center();
        const QPointF inkCentre = QRectF(ink).center();
        switch (at) {
            case LogoPosition::Left:
                QVERIFY2(near(ink.left() - logo.right() - 1, 12, 3),
                         qPrintable(QString::number(ink.left())));
                QVERIFY(near(logoCentre.y(), inkCentre.y(), 2));
                break;
            case LogoPosition::Right:
                QVERIFY(near(logo.left() - ink.right() - 1, 12, 3));
                QVERIFY(near(logoCentre.y(), inkCentre.y(), 2));
                break;
            case LogoPosition::Above:
                QVERIFY(near(ink.top() - logo.bottom() - 1, 12, 3));
                QVERIFY(near(logoCentre.x(), inkCentre.x(), 2));
                break;
            case LogoPosition::Below:
                QVERIFY(near(logo.top() - ink.bottom() - 1, 12, 3));
                QVERIFY(near(logoCentre.x(), inkCentre.x(), 2));
                break;
            case LogoPosition::Alone:
                QFAIL("not beside");
        }
        // The mark as a whole is centred on the picture, as the text was.
        const QPointF whole = QRectF(logo | ink).center();
        QVERIFY2(near(whole.x(), 199.5, 4) && near(whole.y(), 149.5, 8),
                 qPrintable(QStringLiteral("%1,%2").arg(whole.x()).arg(whole.y())));
    }

    // The angle turns the whole mark about the picture's corner: a logo
    // from (10, -200) of 40 × 20 turned by 90 degrees lies at (180, 10), 20
    // wide and 40 high.
    void turnedWithTheText() {
        testutils::Sandbox sandbox;
        RenderSettings settings = WithLogo(WriteRedLogo(sandbox), LogoPosition::Alone);
        settings.OffsetX = 10;
        settings.OffsetY = -200;
        settings.Angle = 90;
        const QImage picture = Drawn(BlueText(), settings);
        const QRect logo = BoxOf(picture, Red);
        QVERIFY2(std::abs(logo.left() - 180) <= 1 && std::abs(logo.top() - 10) <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(logo.left()).arg(logo.top())));
        QVERIFY(std::abs(logo.width() - 20) <= 1 && std::abs(logo.height() - 40) <= 1);
    }

    // Tiled, every copy of the mark holds the logo and the text.
    void tiledWithTheText() {
        testutils::Sandbox sandbox;
        RenderSettings settings = WithLogo(WriteRedLogo(sandbox), LogoPosition::Left);
        settings.Effects.Tiled = true;
        settings.Effects.TileGapPercent = 50;
        const QImage single =
            Drawn(BlueText(), WithLogo(settings.Effects.LogoFile, LogoPosition::Left));
        const QImage tiled = Drawn(BlueText(), settings);
        const qsizetype one = CountOf(single, Red);
        QCOMPARE(one, qsizetype{40 * 20});
        // Copies in several rows, logo and text alike.
        QVERIFY2(CountOf(tiled, Red) >= 4 * one, qPrintable(QString::number(CountOf(tiled, Red))));
        QVERIFY(CountOf(tiled, Ink) >= 3 * CountOf(single, Ink));
    }

    // The relative size is the width of the whole mark; a logo alone takes
    // that width itself.
    void relativeSize_data() {
        QTest::addColumn<LogoPosition>("at");
        QTest::addColumn<double>("percent");
        QTest::newRow("alone, a quarter") << LogoPosition::Alone << 25.0;
        QTest::newRow("left of the text, half") << LogoPosition::Left << 50.0;
        QTest::newRow("above the text, 60 %") << LogoPosition::Above << 60.0;
    }
    void relativeSize() {
        QFETCH(LogoPosition, at);
        QFETCH(double, percent);
        testutils::Sandbox sandbox;
        RenderSettings settings = WithLogo(WriteRedLogo(sandbox), at);
        settings.Effects.RelativeSizePercent = percent;
        settings.Effects.LogoSizeIn = LogoSizeUnit::TextHeight;
        settings.Effects.LogoSize = 100;
        const QImage picture = Drawn(BlueText(), settings);
        const QRect whole = BoxOf(picture, [](QRgb p) { return p != kWhite; });
        const double wanted = percent / 100.0 * 400;
        QVERIFY2(std::abs(whole.width() - wanted) <= 3,
                 qPrintable(QStringLiteral("%1 wide, not %2").arg(whole.width()).arg(wanted)));
        if (at == LogoPosition::Alone) QCOMPARE(BoxOf(picture, Red).size(), QSize(100, 50));
    }

    // The shadow falls from the logo as from the text.
    void shadowOfTheLogo() {
        testutils::Sandbox sandbox;
        RenderSettings settings = WithLogo(WriteRedLogo(sandbox), LogoPosition::Alone);
        settings.OffsetX = 20;
        settings.OffsetY = 20;
        settings.Effects.Shadow = true;
        settings.Effects.ShadowOffsetX = 5;
        settings.Effects.ShadowOffsetY = 5;
        settings.Effects.ShadowBlur = 0;
        settings.Effects.ShadowColor = 0xFF000000;
        const QImage picture = Drawn(BlueText(), settings);
        QCOMPARE(BoxOf(picture, Red), QRect(20, 20, 40, 20));
        // Under the logo, showing on its right and below it.
        QCOMPARE(BoxOf(picture, [](QRgb p) { return p == qRgb(0, 0, 0); }), QRect(25, 25, 40, 20));
        QCOMPARE(CountOf(picture, [](QRgb p) { return p == qRgb(0, 0, 0); }),
                 qsizetype{5 * 20 + 35 * 5});
    }

    // An SVG is drawn from its shapes at the size asked for: the edge of a
    // black square is as sharp at 400 pixels as at 20, where a bitmap of the
    // drawing's own 10 pixels scaled up would blur over many pixels.
    void svgIsSharpAtEverySize_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("20 pixels") << 20;
        QTest::newRow("400 pixels") << 400;
    }
    void svgIsSharpAtEverySize() {
        QFETCH(int, size);
        testutils::Sandbox sandbox;
        const QString svg =
            sandbox.write("logo.svg",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' "
                          "viewBox='0 0 10 10'><rect x='0' y='0' width='5' height='10' "
                          "fill='black'/></svg>");
        RenderSettings settings = WithLogo(svg, LogoPosition::Alone);
        QVERIFY(settings.Logo->IsDrawing());
        settings.Effects.LogoSize = size;
        const QImage picture = Drawn(BlueText(), settings, {500, 500});
        const int row = size / 2;
        int between = 0;
        int black = 0;
        for (int x = 0; x < size + 10; ++x) {
            const QRgb p = picture.pixel(x, row);
            black += p == qRgb(0, 0, 0) ? 1 : 0;
            between += p != qRgb(0, 0, 0) && p != kWhite ? 1 : 0;
        }
        QCOMPARE(black, size / 2);
        QVERIFY2(between <= 1, qPrintable(QString::number(between)));
    }

    // The bounds the DCT-domain modes stamp within hold every pixel the
    // mark changes, and a band of the picture gets the whole render's pixels.
    void boundsAndBandsHoldTheMark_data() {
        QTest::addColumn<LogoPosition>("at");
        QTest::addColumn<int>("angle");
        QTest::newRow("left") << LogoPosition::Left << 0;
        QTest::newRow("below, turned") << LogoPosition::Below << 30;
        QTest::newRow("alone") << LogoPosition::Alone << 0;
        QTest::newRow("right, turned back") << LogoPosition::Right << -20;
    }
    void boundsAndBandsHoldTheMark() {
        QFETCH(LogoPosition, at);
        QFETCH(int, angle);
        testutils::Sandbox sandbox;
        RenderSettings settings =
            WithLogo(WriteRedLogo(sandbox), at, StringAlignmentCenter, StringAlignmentCenter);
        settings.Angle = angle;
        const WatermarkStyle style = BlueText();
        const QSize size(400, 300);
        const QImage whole = Drawn(style, settings, size);
        const QRect footprint = WatermarkFootprint(style, settings, size);
        QVERIFY(!footprint.isEmpty());
        QVERIFY(footprint.width() * footprint.height() < size.width() * size.height() / 2);
        QVERIFY(footprint.contains(BoxOf(whole, [](QRgb p) { return p != kWhite; })));
        const QRect bandArea(48, 96, 304, 112);
        QImage band(bandArea.size(), QImage::Format_RGB32);
        band.fill(kWhite);
        QVERIFY(!DrawWatermarkBand(band, bandArea.topLeft(), size, style, settings));
        QCOMPARE(band, whole.copy(bandArea));
    }

    // A transparent part of a PNG shows the picture; the opacity thins the rest.
    void transparencyAndOpacity() {
        testutils::Sandbox sandbox;
        QImage half(40, 20, QImage::Format_ARGB32);
        half.fill(Qt::transparent);
        QPainter(&half).fillRect(0, 0, 20, 20, QColor(255, 0, 0));
        const QString path = sandbox.path("half.png");
        QVERIFY(half.save(path, "PNG"));
        RenderSettings settings = WithLogo(path, LogoPosition::Alone);
        QCOMPARE(BoxOf(Drawn(BlueText(), settings), Red), QRect(0, 0, 20, 20));
        settings.Effects.LogoOpacity = 50;
        const QRgb thinned = Drawn(BlueText(), settings).pixel(5, 5);
        QVERIFY2(std::abs(qGreen(thinned) - 128) <= 2 && qRed(thinned) == 255,
                 qPrintable(QString::number(thinned, 16)));
    }

    // A logo that cannot be used fails the render with a message naming the
    // file and why, also when the text itself could be drawn.
    void logoThatCannotBeUsed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QByteArray() << "no such file";
        QTest::newRow("not a picture") << QByteArray("just some words") << "neither a picture";
        QTest::newRow("a broken drawing")
            << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect") << "SVG";
        QTest::newRow("a cut PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "decoded";
    }
    void logoThatCannotBeUsed() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        testutils::Sandbox sandbox;
        const QString path =
            bytes.isEmpty() ? sandbox.path("gone.png") : sandbox.write("l.png", bytes);
        const RenderSettings settings = WithLogo(path, LogoPosition::Left);
        QVERIFY(!settings.Logo->Problem().isEmpty());
        std::optional<Failure> failure;
        Drawn(BlueText(), settings, {400, 300}, &failure);
        QVERIFY(failure);
        QVERIFY2(failure->Message.contains(path) && failure->Message.contains(why),
                 qPrintable(failure->Message));
        QCOMPARE(WatermarkFootprint(BlueText(), settings, {400, 300}), QRect(0, 0, 400, 300));
    }

    // A file beyond the caps is refused before it is decoded.
    void capsAreKept() {
        testutils::Sandbox sandbox;
        QFile large(sandbox.path("large.png"));
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(kLargestLogoFileBytes + 1));
        large.close();
        QVERIFY(LogoPicture::Load(large.fileName())->Problem().contains(QLatin1String("MB")));
        // A size asked for beyond the pixel cap is no picture.
        const std::shared_ptr<const LogoPicture> logo = LogoPicture::Load(WriteRedLogo(sandbox));
        QVERIFY(logo->Problem().isEmpty());
        QVERIFY(logo->AtSize(QSize(10000, 5000), 1.0).isNull());
        QVERIFY(!logo->AtSize(QSize(400, 200), 1.0).isNull());
    }

    // Named but never decoded, the logo is a failure too: no picture is
    // stamped without the logo its style asks for.
    void logoNotLoadedIsAFailure() {
        testutils::Sandbox sandbox;
        RenderSettings settings = WithLogo(WriteRedLogo(sandbox), LogoPosition::Left);
        settings.Logo.reset();
        std::optional<Failure> failure;
        Drawn(BlueText(), settings, {400, 300}, &failure);
        QVERIFY(failure && failure->Message.contains(QLatin1String("has not been loaded")));
    }

    // Without a logo file the other logo fields change no pixel and no hash.
    void noLogoIsTodaysMark() {
        const WatermarkStyle style = BlueText();
        RenderSettings plain;
        RenderSettings fields;
        fields.Effects.LogoAt = LogoPosition::Below;
        fields.Effects.LogoGap = 40;
        fields.Effects.LogoSize = 7;
        fields.Effects.LogoSizeIn = LogoSizeUnit::PictureWidth;
        fields.Effects.LogoOpacity = 30;
        QCOMPARE(Drawn(style, fields), Drawn(style, plain));
        QCOMPARE(WatermarkFootprint(style, fields, {400, 300}),
                 WatermarkFootprint(style, plain, {400, 300}));
        QVERIFY(StyleHash(style, fields, false, 0) != StyleHash(style, plain, false, 0));
        fields.Effects = LayoutEffects{};
        QCOMPARE(StyleHash(style, fields, false, 0), StyleHash(style, plain, false, 0));
    }

    // The window's logo is read again once its file changes, and a file
    // that has gone is a logo that cannot be used, never the old picture.
    void cacheFollowsTheFile() {
        testutils::Sandbox sandbox;
        const QString path = WriteRedLogo(sandbox);
        LogoCache cache;
        QVERIFY(!cache.Get(QString()));
        const std::shared_ptr<const LogoPicture> first = cache.Get(path);
        QCOMPARE(cache.Get(path), first);
        QImage wider(60, 20, QImage::Format_ARGB32);
        wider.fill(qRgb(0, 0, 255));
        QVERIFY(wider.save(path, "PNG"));
        const std::shared_ptr<const LogoPicture> second = cache.Get(path);
        QCOMPARE(second->NaturalSize(), QSizeF(60, 20));
        QVERIFY(second->ContentHash() != first->ContentHash());
        QVERIFY(QFile::remove(path));
        QVERIFY(!cache.Get(path)->Problem().isEmpty());
    }

    // The settings file keeps a choice as its word, of any case; a word it
    // does not know reads as the start value.
    void settingsWords() {
        const LayoutEffects read =
            ReadLayoutEffects(IniContent(QByteArray("[Logo]\nLogoFile=/p/l.svg\nLogoPosition="
                                                    "ABOVE\nLogoSizeUnit=inches\n")))
                .Effects;
        QCOMPARE(read.LogoFile, QStringLiteral("/p/l.svg"));
        QCOMPARE(read.LogoAt, LogoPosition::Above);
        QCOMPARE(read.LogoSizeIn, LogoSizeUnit::TextHeight);
    }

    // The hash holds the logo's bytes: the same name with another picture
    // is another style.
    void hashFollowsTheLogosContent() {
        testutils::Sandbox sandbox;
        const WatermarkStyle style = BlueText();
        const QString path = WriteRedLogo(sandbox);
        const QString first = StyleHash(style, WithLogo(path, LogoPosition::Left), false, 0);
        QCOMPARE(StyleHash(style, WithLogo(path, LogoPosition::Left), false, 0), first);
        QVERIFY(first != StyleHash(style, RenderSettings{}, false, 0));
        QImage other(40, 20, QImage::Format_ARGB32);
        other.fill(qRgb(0, 0, 255));
        QVERIFY(other.save(path, "PNG"));
        QVERIFY(StyleHash(style, WithLogo(path, LogoPosition::Left), false, 0) != first);
    }
};

QTEST_MAIN(TestLogoMark)
#include "test_logo_mark.moc"
