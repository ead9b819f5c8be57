#include <QCryptographicHash>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

#include "core/errors.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"

using namespace marquetta;

Q_DECLARE_METATYPE(std::function<void(WatermarkStyle&, RenderSettings&)>)

namespace {

using StyleChange = std::function<void(WatermarkStyle&, RenderSettings&)>;

QImage photo(QImage::Format format) {
    QImage picture(480, 320, format);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = format == QImage::Format_ARGB32 ? 128 + (x + y) % 128 : 255;
            picture.setPixel(x, y, qRgba((x * 3) % 256, (y * 5) % 256, (x ^ y) % 256, alpha));
        }
    }
    return picture;
}

std::shared_ptr<const QImage> checkerTexture() {
    QImage texture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            texture.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(200, 30, 30) : qRgb(20, 20, 160));
        }
    }
    return std::make_shared<const QImage>(texture);
}

// A digest of the pixels only: padding bytes at a row's end say nothing.
// The pixels are taken premultiplied: Qt stores a drawing on a picture with
// alpha by dividing by the alpha through the processor's approximate
// reciprocal, whose last bit differs between processor makers, so a colour
// may come out one step apart on another machine. Premultiplied again, both
// steps give the same value, so the digest is the same on every machine; an
// opaque picture's bytes are unchanged by the conversion.
QByteArray pixelDigest(const QImage& rendered) {
    const QImage picture = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const qsizetype rowBytes = static_cast<qsizetype>(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y) {
        hash.addData(
            QByteArrayView(reinterpret_cast<const char*>(picture.constScanLine(y)), rowBytes));
    }
    return hash.result().toHex();
}

// Every effect's parameters away from their start values, every switch off.
LayoutEffects parametersWithoutEffects() {
    LayoutEffects effects;
    effects.TileGapPercent = 170;
    effects.TileStagger = false;
    effects.ShadowOffsetX = -9;
    effects.ShadowOffsetY = 13;
    effects.ShadowBlur = 21;
    effects.ShadowColor = MakeArgb(200, 255, 0, 0);
    return effects;
}

}  // namespace

class TestEffectsOff : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void rendersAsBefore_data();
    void rendersAsBefore();
};

// The digests are the pixels of the render as it was before layout and
// effects existed, for a table of looks that touches every style value and
// every render setting.
void TestEffectsOff::rendersAsBefore_data() {
    QTest::addColumn<StyleChange>("change");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QByteArray>("digest");

    const auto row = [](const char* name, StyleChange change, QImage::Format format,
                        const char* digest) {
        QTest::newRow(name) << change << format << QByteArray(digest);
    };
    const QImage::Format rgb = QImage::Format_RGB32;
    row(
        "start look", [](WatermarkStyle&, RenderSettings&) {}, rgb,
        "de9e9ebbb02f3bf4f5ab496570c49e7030aedbb2");
    row(
        "alpha picture", [](WatermarkStyle&, RenderSettings&) {}, QImage::Format_ARGB32,
        "2bec5b2c28e319d8085a1b70d39605f5b9406a36");
    row(
        "top left",
        [](WatermarkStyle&, RenderSettings& s) {
            s.HorzPlacement = StringAlignmentNear;
            s.VertPlacement = StringAlignmentNear;
        },
        rgb, "3ab96a92fbb9bb61a9c356f7698eaa82e44b5505");
    row(
        "bottom right, offsets",
        [](WatermarkStyle&, RenderSettings& s) {
            s.HorzPlacement = StringAlignmentFar;
            s.VertPlacement = StringAlignmentFar;
            s.OffsetX = -12;
            s.OffsetY = 7;
        },
        rgb, "3815671115fd6a50ebee72695b3b780ec5b2a1bc");
    row(
        "turned 15", [](WatermarkStyle&, RenderSettings& s) { s.Angle = 15; }, rgb,
        "e1fce2959941b25e880adc017f92d81818f87df1");
    row(
        "turned -30 top",
        [](WatermarkStyle&, RenderSettings& s) {
            s.Angle = -30;
            s.VertPlacement = StringAlignmentNear;
        },
        rgb, "d1ec6f25165c0cb29de253cdfcb50f9b5453dc9d");
    row(
        "mouse placement",
        [](WatermarkStyle&, RenderSettings& s) {
            s.MousePlacement = true;
            s.OffsetX = 40;
            s.OffsetY = 60;
        },
        rgb, "f458d8410c5ca859492b0f49845238b7c329b860");
    row(
        "wrapped large text",
        [](WatermarkStyle& w, RenderSettings&) {
            w.FontSize = 90;
            w.WatermarkText = QStringLiteral("Marquetta wraps a long line");
        },
        rgb, "6b57cf9786840d1b0dd870be85e8e41e4daa084a");
    row(
        "translucent, wide outline",
        [](WatermarkStyle& w, RenderSettings&) {
            w.BorderSize = 7;
            w.BorderColor = MakeArgb(120, 250, 20, 20);
            w.InnerColor = MakeArgb(90, 10, 240, 10);
        },
        rgb, "487970a47de1f46bdc4602b99ba61603b0a72c71");
    row(
        "no smoothing, low quality",
        [](WatermarkStyle& w, RenderSettings&) {
            w.RenderSmoothing = SmoothingModeNone;
            w.RenderQuality = CompositingQualityHighSpeed;
        },
        rgb, "db7909e3bf44810f70380a1541fb2d2bc7e2d613");
    row(
        "serif font",
        [](WatermarkStyle& w, RenderSettings&) {
            w.FontName = QStringLiteral("Liberation Serif");
            w.FontSize = 51;
        },
        rgb, "09f4770cb59c14aa17bc82c613066a252f234580");
    row(
        "blank canvas",
        [](WatermarkStyle& w, RenderSettings& s) {
            s.ClearBackground = true;
            w.BackgroundColor = MakeArgb(255, 30, 60, 90);
        },
        rgb, "0237eed0b443aa3c94022b1a9957a6655d2c060b");
    row(
        "texture fill turned",
        [](WatermarkStyle&, RenderSettings& s) {
            s.TextureFileName = QStringLiteral("checker.png");
            s.Texture = checkerTexture();
            s.Angle = 10;
        },
        rgb, "f1e257d578ffcfd0c5277f2b0e52a2f95e6313d4");
}

void TestEffectsOff::rendersAsBefore() {
    QFETCH(StyleChange, change);
    QFETCH(QImage::Format, format);
    QFETCH(QByteArray, digest);

    WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
    RenderSettings settings;
    change(style, settings);
    const QImage source = photo(format);

    QImage view;
    QVERIFY(!RenderWatermark(source, view, style, settings));
    QCOMPARE(pixelDigest(view), digest);

    settings.Effects = parametersWithoutEffects();
    QImage withParameters;
    QVERIFY(!RenderWatermark(source, withParameters, style, settings));
    QCOMPARE(pixelDigest(withParameters), digest);
}

QTEST_MAIN(TestEffectsOff)
#include "test_effects_off.moc"
