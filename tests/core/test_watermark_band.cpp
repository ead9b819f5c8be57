#include <QtTest>

#include "core/gdip/gdip_startup.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "testutils.h"

using namespace marquetta;

namespace {

QImage photo(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb((x * 3) % 256, (y * 5) % 256, 90);
    }
    return picture;
}

RenderSettings placed(int horz, int vert, int angle, int offsetX = 0, int offsetY = 0) {
    RenderSettings settings;
    settings.HorzPlacement = horz;
    settings.VertPlacement = vert;
    settings.Angle = angle;
    settings.OffsetX = offsetX;
    settings.OffsetY = offsetY;
    return settings;
}

void addPlacements() {
    QTest::addColumn<RenderSettings>("settings");
    QTest::newRow("centre") << placed(StringAlignmentCenter, StringAlignmentCenter, 0);
    QTest::newRow("top left corner") << placed(StringAlignmentNear, StringAlignmentNear, 0);
    QTest::newRow("bottom right corner") << placed(StringAlignmentFar, StringAlignmentFar, 0);
    QTest::newRow("left edge, turned") << placed(StringAlignmentNear, StringAlignmentCenter, 30);
    QTest::newRow("bottom edge, turned back")
        << placed(StringAlignmentCenter, StringAlignmentFar, -45);
    QTest::newRow("shifted by the offsets")
        << placed(StringAlignmentCenter, StringAlignmentCenter, 10, 37, -21);
    QTest::newRow("top right corner, turned")
        << placed(StringAlignmentFar, StringAlignmentNear, 20);
}

}  // namespace

Q_DECLARE_METATYPE(RenderSettings)

// The mark drawn on a band of a picture, and the bounds of what a render can
// change: the DCT-domain stamp draws only on the band under the mark.
class TestWatermarkBand : public QObject {
    Q_OBJECT
  private:
    GdiplusSession session_;

  private Q_SLOTS:
    void initTestCase() { QCOMPARE(session_.StartupStatus(), Ok); }

    // A band drawn with the whole picture's size and its own origin holds
    // exactly the pixels the whole picture's render gives there. Where the
    // band's edge cuts through the mark, Qt's rasteriser clips the outline at
    // that edge and may blend its outermost row or column one level apart;
    // the DCT-domain stamp never cuts the mark (its band reaches one MCU
    // beyond the footprint), and a band holding the footprint matches whole.
    void bandHoldsTheWholeRendersPixels_data() { addPlacements(); }
    void bandHoldsTheWholeRendersPixels() {
        QFETCH(RenderSettings, settings);
        const WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta band"));
        QImage whole = photo(517, 333);
        const QImage clean = whole.copy();
        QVERIFY(!DrawWatermark(whole, style, settings));
        const QRect picture = clean.rect();
        const QRect footprint = WatermarkFootprint(style, settings, picture.size());
        const QRect aroundFootprint = footprint.adjusted(-16, -16, 16, 16).intersected(picture);
        QImage band = clean.copy(aroundFootprint);
        QVERIFY(
            !DrawWatermarkBand(band, aroundFootprint.topLeft(), picture.size(), style, settings));
        QCOMPARE(band, whole.copy(aroundFootprint));

        for (const QRect& part : {QRect(48, 64, 320, 160), QRect(0, 0, 517, 96),
                                  QRect(16, 200, 501, 133), QRect(0, 0, 517, 333)}) {
            band = clean.copy(part);
            QVERIFY(!DrawWatermarkBand(band, part.topLeft(), picture.size(), style, settings));
            // The band less its cut edges (an edge on the picture's own is no cut).
            const QRect inside(part.left() > 0 ? 1 : 0, part.top() > 0 ? 1 : 0,
                               part.width() - (part.left() > 0) - (part.right() < 516),
                               part.height() - (part.top() > 0) - (part.bottom() < 332));
            QCOMPARE(band.copy(inside), whole.copy(part).copy(inside));
        }
    }

    // Every pixel a render changes lies inside its footprint.
    void footprintHoldsEveryChangedPixel_data() { addPlacements(); }
    void footprintHoldsEveryChangedPixel() {
        QFETCH(RenderSettings, settings);
        WatermarkStyle style = testutils::designedStyle(QStringLiteral("AVAVA wide"));
        style.BorderSize = 6;
        const QImage clean = photo(517, 333);
        QImage stamped = clean.copy();
        QVERIFY(!DrawWatermark(stamped, style, settings));
        const QRect footprint = WatermarkFootprint(style, settings, clean.size());
        QVERIFY(QRect(QPoint(0, 0), clean.size()).contains(footprint) || footprint.isEmpty());
        qsizetype changed = 0;
        for (int y = 0; y < clean.height(); ++y) {
            for (int x = 0; x < clean.width(); ++x) {
                if (clean.pixel(x, y) == stamped.pixel(x, y)) continue;
                ++changed;
                QVERIFY2(footprint.contains(x, y),
                         qPrintable(QStringLiteral("(%1, %2) changed outside").arg(x).arg(y)));
            }
        }
        QVERIFY(changed > 0);
        // Bounds, not the picture: the mark covers a part of it.
        QVERIFY(footprint.width() * footprint.height() < clean.width() * clean.height());
    }

    // A render that may reach everywhere claims the whole picture.
    void footprintOfAClearedBackgroundIsThePicture() {
        RenderSettings settings;
        settings.ClearBackground = true;
        const QSize size(300, 200);
        QCOMPARE(WatermarkFootprint(testutils::designedStyle(QStringLiteral("x")), settings, size),
                 QRect(QPoint(0, 0), size));
        RenderSettings tiled;
        tiled.Effects.Tiled = true;
        QCOMPARE(WatermarkFootprint(testutils::designedStyle(QStringLiteral("x")), tiled, size),
                 QRect(QPoint(0, 0), size));
    }
};

QTEST_MAIN(TestWatermarkBand)
#include "test_watermark_band.moc"
