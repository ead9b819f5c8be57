#include <QFontDatabase>
#include <QtTest>

#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "testutils.h"

using namespace marquetta;

namespace {

QImage photo(int width = 400, int height = 300) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb(x % 256, y % 256, 90);
    }
    return picture;
}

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
// colours can show.
QImage textureFilledOnWhite(const QString& texture) {
    WatermarkStyle style = startStyle();
    style.RenderSmoothing = SmoothingModeNone;
    style.BorderColor = MakeArgb(0, 0, 0, 0);
    RenderSettings settings;
    settings.TextureFileName = texture;
    QImage view;
    RenderWatermark(white(), view, style, settings);
    return view;
}

QSet<QRgb> colours(const QImage& picture) {
    QSet<QRgb> set;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) set.insert(picture.pixel(x, y));
    }
    return set;
}

// The smallest rectangle holding every pixel that differs from `clean`.
QRect inkBounds(const QImage& drawn, const QImage& clean) {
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
    void initTestCase() { QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))); }

    void rendersNeverStackAndReuseTheViewBuffer() {
        const QImage source = photo();
        const QImage pristine = source.copy();
        QImage view;
        RenderWatermark(source, view, startStyle(), {});
        const QImage first = view.copy();
        const uchar* buffer = view.constBits();
        RenderWatermark(source, view, startStyle(), {});
        QCOMPARE(view, first);
        QCOMPARE(view.constBits(), buffer);
        QCOMPARE(source, pristine);
        QVERIFY(view != source);
    }

    void drawingInPlaceGivesTheRenderedPixels() {
        const QImage source = photo();
        QImage view;
        RenderSettings settings;
        settings.Angle = 12;
        RenderWatermark(source, view, startStyle(), settings);
        QImage inPlace = source.copy();
        DrawWatermark(inPlace, startStyle(), settings);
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
        RenderWatermark(source, view, style, settings);
        const QRect ink = inkBounds(view, source);
        // The layout rectangle ends at width - 1; "H" has a small right bearing.
        QVERIFY2(ink.right() <= source.width() - 2 && ink.right() >= source.width() - 12,
                 qPrintable(QString::number(ink.right())));
        QVERIFY(ink.bottom() >= source.height() - 40);
        QVERIFY(ink.left() > source.width() / 2);

        settings.OffsetX = 30;
        RenderWatermark(source, view, style, settings);
        QCOMPARE(inkBounds(view, source).right(), source.width() - 1);
    }

    void centreTurnedNinetyDegreesLeavesThePicture() {
        const QImage source = photo();
        QImage view;
        RenderSettings settings;
        settings.Angle = 90;
        RenderWatermark(source, view, startStyle(), settings);
        QCOMPARE(view, source);
    }

    void smallAngleTiltsAboutTheTopLeftCorner() {
        const QImage source = white(400, 300);
        QImage view;
        RenderSettings settings;
        settings.HorzPlacement = StringAlignmentNear;
        settings.VertPlacement = StringAlignmentNear;
        RenderWatermark(source, view, startStyle(), settings);
        const QRect level = inkBounds(view, source);
        settings.Angle = 10;
        RenderWatermark(source, view, startStyle(), settings);
        const QRect tilted = inkBounds(view, source);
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
        style.RenderSmoothing = SmoothingModeNone;
        style.BorderSize = 4;
        if (outlineVisible) {
            style.InnerColor = MakeArgb(0, 170, 196, 227);
        } else {
            style.BorderColor = MakeArgb(0, 50, 51, 142);
        }
        QImage view;
        RenderWatermark(white(), view, style, {});
        const QRgb visible = outlineVisible ? qRgb(50, 51, 142) : qRgb(170, 196, 227);
        QCOMPARE(colours(view), QSet<QRgb>({qRgb(255, 255, 255), visible}));
    }

    void blankCanvasIsTheOpaqueBackgroundColour() {
        WatermarkStyle style = startStyle();
        style.BackgroundColor = MakeArgb(255, 5, 6, 7);
        style.WatermarkText.clear();
        RenderSettings settings;
        settings.ClearBackground = true;
        QImage view;
        RenderWatermark(photo(), view, style, settings);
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

        QCOMPARE(colours(textureFilledOnWhite(sandbox.path("checker.png"))),
                 QSet<QRgb>({qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0)}));
    }

    void transparentTextureLetsThePictureShowThrough() {
        testutils::Sandbox sandbox;
        QImage tile(2, 1, QImage::Format_ARGB32);
        tile.setPixel(0, 0, qRgba(255, 0, 0, 255));
        tile.setPixel(1, 0, qRgba(0, 0, 0, 0));
        QVERIFY(tile.save(sandbox.path("half clear.png")));

        QCOMPARE(colours(textureFilledOnWhite(sandbox.path("half clear.png"))),
                 QSet<QRgb>({qRgb(255, 255, 255), qRgb(255, 0, 0)}));
    }

    void unreadableTextureStillDrawsTheOutline() {
        WatermarkStyle style = startStyle();
        style.RenderSmoothing = SmoothingModeNone;
        RenderSettings settings;
        settings.TextureFileName = QStringLiteral("/no/such/texture.png");
        QImage view;
        RenderWatermark(white(), view, style, settings);
        QCOMPARE(colours(view), QSet<QRgb>({qRgb(255, 255, 255), qRgb(50, 51, 142)}));
    }

    void mousePlacementPutsTheBoxAtTheOffsets() {
        const QImage source = white();
        RenderSettings settings;
        settings.MousePlacement = true;
        settings.HorzPlacement = StringAlignmentFar;
        settings.VertPlacement = StringAlignmentFar;
        settings.OffsetX = 120;
        settings.OffsetY = 90;
        QImage view;
        RenderWatermark(source, view, startStyle(), settings);
        const QRect ink = inkBounds(view, source);
        QVERIFY(ink.left() >= 120 && ink.left() < 135);
        QVERIFY(ink.top() >= 90 && ink.top() < 120);
    }

    void nothingDrawnWithoutTextOrFont_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::newRow("empty text") << ""
                                    << "DejaVu Sans";
        QTest::newRow("no font selected") << "Text"
                                          << "";
        QTest::newRow("pseudo font") << "Text"
                                     << "Default";
    }
    void nothingDrawnWithoutTextOrFont() {
        QFETCH(QString, text);
        QFETCH(QString, font);
        WatermarkStyle style = startStyle();
        style.WatermarkText = text;
        style.FontName = font;
        const QImage source = photo();
        QImage view;
        RenderWatermark(source, view, style, {});
        QCOMPARE(view, source);
    }

    void emptySourceGivesAnEmptyView() {
        QImage view = white();
        RenderWatermark(QImage(), view, startStyle(), {});
        QVERIFY(view.isNull());
    }
};

QTEST_MAIN(TestRenderWatermark)
#include "test_render_watermark.moc"
