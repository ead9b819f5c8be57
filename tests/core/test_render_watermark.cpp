/*
 * Tests RenderWatermark, which draws the mark onto a separate view image and leaves the source
 * untouched, and DrawWatermark, which draws into the given picture, both using styles from
 * testutils::designedStyle. Helpers make a gradient photo, a white canvas and striped textures,
 * and measure results as the set of colours present or the box of pixels that changed. Both calls
 * return an optional Failure that is empty on success, and even after a failure the view holds
 * whatever could still be drawn. Textures are decoded up front with DecodeTextureFile into
 * RenderSettings::Texture, and are compared with the image that the gdip layer's TGPImage loads
 * from the same file.
 */
#include <QFontDatabase>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

#include "core/errors.h"
#include "core/gdip/gdip_handles.h"
#include "core/gdip/gdip_image.h"
#include "core/watermark/render_watermark.h"
#include "core/watermark/texture_file.h"
#include "designed_style.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// Red follows x mod 256, green y mod 256 and blue stays at 90, so neighbouring pixels differ and
// any mark changes pixel values; pixel (300, 10) is (44, 10, 90).
QImage photo(int width = 400, int height = 300) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb(x % 256, y % 256, 90);
    }
    return picture;
}

// A white canvas leaves colours() with only white plus whatever colours the mark brings.
QImage white(int width = 400, int height = 300) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

WatermarkStyle startStyle() {
    return testutils::designedStyle(QStringLiteral("Marquetta"));
}

// The start style's text drawn on white, filled from `texture`, without an
// outline and without smoothing, so that only white and the texture's own
// colours can show. A failed render gives no picture.
QImage textureFilledOnWhite(const QString& texture) {
    WatermarkStyle style = startStyle();
    style.RenderSmoothing = SmoothingModeNone;
    // A fully transparent outline colour removes the outline, so only the fill's texels can join
    // white.
    style.BorderColor = MakeArgb(0, 0, 0, 0);
    RenderSettings settings;
    settings.TextureFileName = texture;
    // The render fills from settings.Texture, while TextureFileName is the name that failure
    // messages quote; callers save the texture file before calling.
    settings.Texture = *DecodeTextureFile(texture);
    QImage view;
    // Any Failure makes this return a null image, which then matches no expected colour set.
    if (RenderWatermark(white(), view, style, settings)) return {};
    return view;
}

// The texture as the render once read it on every pass: through the graphics
// layer's image loaded from the file.
std::shared_ptr<const QImage> textureThroughTheGraphicsLayer(const QString& fileName) {
    const TGPImage image(fileName, false);
    // A null handle means the graphics layer could not load the file; the caller checks for the
    // resulting null pointer.
    if (image.Handle() == nullptr) return nullptr;
    return std::make_shared<const QImage>(image.Handle()->picture);
}

QImage stripes(int width, int height, QImage::Format format) {
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only ARGB32 stripes get varying alpha, e.g. 48 at (1, 1), so the PNG row exercises
            // transparency; every other format stays opaque.
            const int alpha = format == QImage::Format_ARGB32 ? (x * 37 + y * 11) % 256 : 255;
            picture.setPixel(x, y, qRgba((x * 9) % 256, (y * 13) % 256, (x * y) % 256, alpha));
        }
    }
    return picture;
}

using StyleChange = std::function<void(WatermarkStyle&, RenderSettings&)>;

// Comparing sets of colours checks which colours the render produces without fixing where they
// fall.
QSet<QRgb> colours(const QImage& picture) {
    QSet<QRgb> set;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) set.insert(picture.pixel(x, y));
    }
    return set;
}

// The smallest rectangle holding every pixel that differs from `clean`.
QRect inkBounds(const QImage& drawn, const QImage& clean) {
    // A null QRect united with a pixel becomes that pixel, so the first difference starts the box;
    // with no difference the result stays null.
    QRect box;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != clean.pixel(x, y)) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

}  // namespace

class TestRenderWatermark : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Every expected position and size relies on this family's metrics, so the tests stop here if
    // it is missing.
    void initTestCase() { QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))); }

    void rendersNeverStackAndReuseTheViewBuffer() {
        const QImage source = photo();
        const QImage pristine = source.copy();
        QImage view;
        QVERIFY(!RenderWatermark(source, view, startStyle(), {}));
        const QImage first = view.copy();
        // The buffer address is taken before the second render; finding it unchanged shows the
        // view was redrawn in its existing memory, and equality with first shows the second mark
        // did not land on top of the first.
        const uchar* buffer = view.constBits();
        QVERIFY(!RenderWatermark(source, view, startStyle(), {}));
        QCOMPARE(view, first);
        QCOMPARE(view.constBits(), buffer);
        QCOMPARE(source, pristine);
        QVERIFY(view != source);
    }

    // Drawing into a copy of the source must produce exactly the pixels of the separate view, here
    // with a 12-degree turn.
    void drawingInPlaceGivesTheRenderedPixels() {
        const QImage source = photo();
        QImage view;
        RenderSettings settings;
        settings.Angle = 12;
        QVERIFY(!RenderWatermark(source, view, startStyle(), settings));
        QImage inPlace = source.copy();
        QVERIFY(!DrawWatermark(inPlace, startStyle(), settings));
        QCOMPARE(inPlace, view);
    }

    void farFarSitsAgainstTheBottomRightOnePixelInside() {
        const QImage source = white();
        QImage view;
        RenderSettings settings;
        settings.HorzPlacement = StringAlignmentFar;
        settings.VertPlacement = StringAlignmentFar;
        WatermarkStyle style = startStyle();
        style.WatermarkText = QStringLiteral("HH");
        style.BorderSize = 0;
        QVERIFY(!RenderWatermark(source, view, style, settings));
        const QRect ink = inkBounds(view, source);
        // The layout rectangle ends at width - 1; "H" has a small right bearing.
        QVERIFY2(ink.right() <= source.width() - 2 && ink.right() >= source.width() - 12,
                 qPrintable(QString::number(ink.right())));
        QVERIFY(ink.bottom() >= source.height() - 40);
        QVERIFY(ink.left() > source.width() / 2);

        // Pushing the mark 30 pixels further right runs it past the edge, so the ink is cut off at
        // the last column, 399.
        settings.OffsetX = 30;
        QVERIFY(!RenderWatermark(source, view, style, settings));
        QCOMPARE(inkBounds(view, source).right(), source.width() - 1);
    }

    // A 90-degree turn with the default placement must leave every pixel equal to the source, so
    // the turned text falls wholly outside the picture.
    void centreTurnedNinetyDegreesLeavesThePicture() {
        const QImage source = photo();
        QImage view;
        RenderSettings settings;
        settings.Angle = 90;
        QVERIFY(!RenderWatermark(source, view, startStyle(), settings));
        QCOMPARE(view, source);
    }

    void smallAngleTiltsAboutTheTopLeftCorner() {
        const QImage source = white(400, 300);
        QImage view;
        RenderSettings settings;
        settings.HorzPlacement = StringAlignmentNear;
        settings.VertPlacement = StringAlignmentNear;
        QVERIFY(!RenderWatermark(source, view, startStyle(), settings));
        const QRect level = inkBounds(view, source);
        settings.Angle = 10;
        QVERIFY(!RenderWatermark(source, view, startStyle(), settings));
        const QRect tilted = inkBounds(view, source);
        // A 10-degree turn about the top-left corner drops the right end of the text, so the lower
        // edge of the ink sinks by more than 20 pixels.
        QVERIFY(tilted.bottom() > level.bottom() + 20);
    }

    void opacityZeroRemovesThatPart_data() {
        QTest::addColumn<bool>("outlineVisible");
        QTest::newRow("outline opacity 0") << false;
        QTest::newRow("fill opacity 0") << true;
    }
    void opacityZeroRemovesThatPart() {
        QFETCH(bool, outlineVisible);
        WatermarkStyle style = startStyle();
        // Without smoothing no blended edge pixels appear, so exactly two colours remain: white
        // and the part left visible.
        style.RenderSmoothing = SmoothingModeNone;
        style.BorderSize = 4;
        if (outlineVisible) {
            // MakeArgb takes alpha first; alpha 0 here removes the fill and leaves the outline in
            // the style's own outline colour.
            style.InnerColor = MakeArgb(0, 170, 196, 227);
        } else {
            style.BorderColor = MakeArgb(0, 50, 51, 142);
        }
        QImage view;
        QVERIFY(!RenderWatermark(white(), view, style, {}));
        const QRgb visible = outlineVisible ? qRgb(50, 51, 142) : qRgb(170, 196, 227);
        QCOMPARE(colours(view), QSet<QRgb>({qRgb(255, 255, 255), visible}));
    }

    // ClearBackground with an empty text replaces the whole photo with the opaque background
    // colour, so (5, 6, 7) is the only colour left.
    void blankCanvasIsTheOpaqueBackgroundColour() {
        WatermarkStyle style = startStyle();
        style.BackgroundColor = MakeArgb(255, 5, 6, 7);
        style.WatermarkText.clear();
        RenderSettings settings;
        settings.ClearBackground = true;
        QImage view;
        QVERIFY(!RenderWatermark(photo(), view, style, settings));
        QCOMPARE(colours(view), QSet<QRgb>({qRgb(5, 6, 7)}));
    }

    void textureFillShowsTheTextureInsideTheGlyphs() {
        testutils::Sandbox sandbox;
        QImage checker(2, 2, QImage::Format_RGB32);
        checker.setPixel(0, 0, qRgb(255, 0, 0));
        checker.setPixel(1, 1, qRgb(255, 0, 0));
        checker.setPixel(1, 0, qRgb(0, 255, 0));
        checker.setPixel(0, 1, qRgb(0, 255, 0));
        QVERIFY(checker.save(sandbox.path("checker.png")));

        // With smoothing off and no outline, the glyphs show only the checker's red and green,
        // with no blending between texels.
        QCOMPARE(colours(textureFilledOnWhite(sandbox.path("checker.png"))),
                 QSet<QRgb>({qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0)}));
    }

    void transparentTextureLetsThePictureShowThrough() {
        testutils::Sandbox sandbox;
        QImage tile(2, 1, QImage::Format_ARGB32);
        tile.setPixel(0, 0, qRgba(255, 0, 0, 255));
        tile.setPixel(1, 0, qRgba(0, 0, 0, 0));
        QVERIFY(tile.save(sandbox.path("half clear.png")));

        // The clear texel lets the white show through inside the glyphs, so no black appears, only
        // white and red.
        QCOMPARE(colours(textureFilledOnWhite(sandbox.path("half clear.png"))),
                 QSet<QRgb>({qRgb(255, 255, 255), qRgb(255, 0, 0)}));
    }

    // The window shows this case as it is: the outline without a fill.
    void textureNotLoadedFailsAndStillDrawsTheOutline() {
        WatermarkStyle style = startStyle();
        style.RenderSmoothing = SmoothingModeNone;
        RenderSettings settings;
        // TextureFileName is set but Texture is left empty, so the render reports the texture as
        // not loaded.
        settings.TextureFileName = QStringLiteral("/no/such/texture.png");
        QImage view;
        const std::optional<Failure> failure = RenderWatermark(white(), view, style, settings);
        QVERIFY(failure);
        QCOMPARE(failure->Message,
                 QStringLiteral("The texture \"/no/such/texture.png\" has not been loaded."));
        // The fill is skipped but the outline colour still appears next to white.
        QCOMPARE(colours(view), QSet<QRgb>({qRgb(255, 255, 255), qRgb(50, 51, 142)}));
    }

    // The render once loaded the texture through the graphics layer's image on
    // every pass; the picture decoded once must fill with the same pixels.
    void textureDecodedOnceFillsAsTheGraphicsLayersImage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage>("texture");
        // The format that DecodeTextureFile is expected to produce for the saved file.
        QTest::addColumn<QImage::Format>("decodedFormat");
        QTest::newRow("jpeg") << "t.jpg" << QByteArray("JPEG")
                              << stripes(37, 23, QImage::Format_RGB32) << QImage::Format_RGB32;
        QTest::newRow("bmp") << "t.bmp" << QByteArray("BMP")
                             << stripes(37, 23, QImage::Format_RGB32) << QImage::Format_RGB32;
        // A texture with transparency decodes to premultiplied ARGB32, while the grey PNG below
        // decodes to RGB32.
        QTest::newRow("png with transparency")
            << "t.png" << QByteArray("PNG") << stripes(37, 23, QImage::Format_ARGB32)
            << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("grey png")
            << "g.png" << QByteArray("PNG")
            << stripes(37, 23, QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8)
            << QImage::Format_RGB32;
    }
    void textureDecodedOnceFillsAsTheGraphicsLayersImage() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QImage, texture);
        QFETCH(QImage::Format, decodedFormat);
        testutils::Sandbox sandbox;
        QVERIFY(texture.save(sandbox.path(name), format.constData()));

        const std::shared_ptr<const QImage> decoded = *DecodeTextureFile(sandbox.path(name));
        const std::shared_ptr<const QImage> layer =
            textureThroughTheGraphicsLayer(sandbox.path(name));
        QVERIFY(layer);
        QCOMPARE(decoded->format(), decodedFormat);
        // The texture decoded once must match the graphics layer's image before the two are
        // compared as fills.
        QCOMPARE(*decoded, *layer);

        WatermarkStyle style = startStyle();
        // Large glyphs at 17 degrees spread the fill across many texels at slanted positions, so a
        // difference between the two textures would show.
        style.FontSize = 120;
        RenderSettings settings;
        settings.Angle = 17;
        settings.TextureFileName = sandbox.path(name);
        const QImage source = photo();
        QImage fromLayer;
        settings.Texture = layer;
        QVERIFY(!RenderWatermark(source, fromLayer, style, settings));
        QImage fromDecoded;
        settings.Texture = decoded;
        QVERIFY(!RenderWatermark(source, fromDecoded, style, settings));
        QCOMPARE(fromDecoded, fromLayer);

        QImage solid;
        QVERIFY(!RenderWatermark(source, solid, style, {}));
        // A render without the texture must differ from the textured one, which proves the texture
        // is actually used.
        QVERIFY(fromDecoded != solid);
    }

    // Every failure of the graphics layer is told, the first one in the order
    // of the render's steps, by both halves of the render.
    void failuresNameWhatFailed_data() {
        QTest::addColumn<StyleChange>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("font not installed") << StyleChange([](WatermarkStyle& s, RenderSettings&) {
            s.FontName = QStringLiteral("No Such Family 42");
        }) << "The font \"No Such Family 42\" is not installed.";
        QTest::newRow("no font chosen")
            << StyleChange([](WatermarkStyle& s, RenderSettings&) { s.FontName.clear(); })
            << "No font is chosen for the watermark.";
        QTest::newRow("texture not decoded") << StyleChange([](WatermarkStyle&, RenderSettings& r) {
            r.TextureFileName = QStringLiteral("/pictures/grass.png");
        }) << "The texture \"/pictures/grass.png\" has not been loaded.";
        QTest::newRow("texture without pixels")
            << StyleChange([](WatermarkStyle&, RenderSettings& r) {
                   r.TextureFileName = QStringLiteral("/pictures/grass.png");
                   r.Texture = std::make_shared<const QImage>();
               })
            << "The texture \"/pictures/grass.png\" holds no picture.";
        QTest::newRow("negative outline")
            << StyleChange([](WatermarkStyle& s, RenderSettings&) { s.BorderSize = -1; })
            << "Cannot draw an outline -1 pixels wide.";
        QTest::newRow("font size 0")
            << StyleChange([](WatermarkStyle& s, RenderSettings&) { s.FontSize = 0; })
            << "Cannot lay out the text at a size of 0 pixels.";
        QTest::newRow("unknown quality")
            << StyleChange([](WatermarkStyle& s, RenderSettings&) { s.RenderQuality = 9; })
            << "Unknown render quality 9.";
        QTest::newRow("unknown smoothing")
            << StyleChange([](WatermarkStyle& s, RenderSettings&) { s.RenderSmoothing = 7; })
            << "Unknown smoothing 7.";
        QTest::newRow("unknown placement")
            << StyleChange([](WatermarkStyle&, RenderSettings& r) { r.VertPlacement = 3; })
            << "Unknown vertical placement 3.";
        // A missing texture and a missing font together report the texture, so the texture is
        // checked before the font.
        QTest::newRow("texture before font")
            << StyleChange([](WatermarkStyle& s, RenderSettings& r) {
                   s.FontName = QStringLiteral("No Such Family 42");
                   r.TextureFileName = QStringLiteral("/pictures/grass.png");
               })
            << "The texture \"/pictures/grass.png\" has not been loaded.";
    }
    void failuresNameWhatFailed() {
        QFETCH(StyleChange, change);
        QFETCH(QString, message);
        WatermarkStyle style = startStyle();
        RenderSettings settings;
        change(style, settings);
        QImage view;
        const std::optional<Failure> rendered = RenderWatermark(photo(), view, style, settings);
        QVERIFY(rendered);
        QCOMPARE(rendered->Message, message);
        QImage inPlace = photo();
        const std::optional<Failure> drawn = DrawWatermark(inPlace, style, settings);
        QVERIFY(drawn);
        QCOMPARE(drawn->Message, message);
        // After a failure, the in-place picture and the view still hold the same partial drawing.
        QCOMPARE(inPlace, view);
    }

    void mousePlacementPutsTheBoxAtTheOffsets() {
        const QImage source = white();
        RenderSettings settings;
        // With MousePlacement the Far placements are ignored and the box's top-left corner goes to
        // the offsets; the bounds below leave room for the gap between that corner and the first
        // ink.
        settings.MousePlacement = true;
        settings.HorzPlacement = StringAlignmentFar;
        settings.VertPlacement = StringAlignmentFar;
        settings.OffsetX = 120;
        settings.OffsetY = 90;
        QImage view;
        QVERIFY(!RenderWatermark(source, view, startStyle(), settings));
        const QRect ink = inkBounds(view, source);
        QVERIFY(ink.left() >= 120 && ink.left() < 135);
        QVERIFY(ink.top() >= 90 && ink.top() < 120);
    }

    // An empty text is the user's choice and draws nothing; a missing font is
    // a failure, and the view shows the clean picture.
    void nothingDrawnWithoutTextOrFont_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("failure");
        QTest::newRow("empty text") << ""
                                    << "DejaVu Sans" << QString();
        QTest::newRow("no font selected") << "Text"
                                          << ""
                                          << "No font is chosen for the watermark.";
        // A name that is not an installed family is reported as not installed, like any unknown
        // font.
        QTest::newRow("pseudo font") << "Text"
                                     << "Default"
                                     << "The font \"Default\" is not installed.";
    }
    void nothingDrawnWithoutTextOrFont() {
        QFETCH(QString, text);
        QFETCH(QString, font);
        QFETCH(QString, failure);
        WatermarkStyle style = startStyle();
        style.WatermarkText = text;
        style.FontName = font;
        const QImage source = photo();
        QImage view;
        const std::optional<Failure> rendered = RenderWatermark(source, view, style, {});
        // No failure becomes a null QString, which matches the empty expectation of the empty-text
        // row.
        QCOMPARE(rendered ? rendered->Message : QString(), failure);
        // Whether the text is empty or the font fails, the view ends up equal to the clean source.
        QCOMPARE(view, source);
    }

    void emptySourceGivesAnEmptyView() {
        QImage view = white();
        // A null source is not a failure, and the view, white before the call, becomes null.
        QVERIFY(!RenderWatermark(QImage(), view, startStyle(), {}));
        QVERIFY(view.isNull());
    }
};

QTEST_MAIN(TestRenderWatermark)
#include "test_render_watermark.moc"
