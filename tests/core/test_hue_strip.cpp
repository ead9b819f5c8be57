/*
 * Tests HlsToRgb on a 0–240 scale for hue, luminance and saturation, its half-to-even rounding,
 * and DrawHueStrip, which colours an image's columns with hues spread across its width. The strip
 * tests compare drawn pixels with HlsToRgb at luminance 120 and saturation 240, so they build on
 * the conversion checked first.
 */
#include <QtTest>

#include "core/watermark/hue_strip.h"

using namespace marquetta;

// Registers RgbBytes so it can serve as a data-table column.
Q_DECLARE_METATYPE(RgbBytes)

class TestHueStrip : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void hlsToRgb_data() {
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("luminance");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<RgbBytes>("rgb");
        // Middle luminance with full saturation gives the purest colour of each hue.
        const auto pure = [](int hue, RgbBytes rgb) {
            QTest::addRow("hue %d", hue) << hue << 120 << 240 << rgb;
        };
        // Every 40 hue steps reach the next of red, yellow, green, cyan, blue and magenta, and 240
        // wraps back to the red of 0.
        pure(0, {255, 0, 0});
        pure(1, {255, 7, 0});
        pure(20, {255, 128, 0});
        pure(39, {255, 250, 0});
        pure(40, {255, 255, 0});
        pure(80, {0, 255, 0});
        pure(120, {0, 255, 255});
        pure(160, {0, 0, 255});
        pure(200, {255, 0, 255});
        pure(239, {255, 0, 7});
        pure(240, {255, 0, 0});
        // With no saturation the hue is ignored and luminance alone sets the grey: 120/240 × 255 =
        // 127.5 rounds to the even 128.
        QTest::newRow("grey") << 77 << 120 << 0 << RgbBytes{128, 128, 128};
        QTest::newRow("white") << 0 << 240 << 0 << RgbBytes{255, 255, 255};
        // Halves round to even: M1 = 120.5 gives 120 for blue but 121 for green.
        QTest::newRow("light red") << 0 << 180 << 240 << RgbBytes{255, 129, 128};
    }
    void hlsToRgb() {
        QFETCH(int, hue);
        QFETCH(int, luminance);
        QFETCH(int, saturation);
        QFETCH(RgbBytes, rgb);
        const RgbBytes got = HlsToRgb(hue, luminance, saturation);
        QCOMPARE(QList<int>({got.Red, got.Green, got.Blue}),
                 QList<int>({rgb.Red, rgb.Green, rgb.Blue}));
    }

    void hues0To239AreAllDifferent() {
        QSet<QRgb> colours;
        for (int hue = 0; hue < 240; ++hue) {
            const RgbBytes c = HlsToRgb(hue, 120, 240);
            colours.insert(qRgb(c.Red, c.Green, c.Blue));
        }
        // All 240 hues give distinct colours, so no two neighbouring hues round to the same bytes.
        QCOMPARE(colours.size(), 240);
    }

    void roundingGoesToTheEvenNeighbour() {
        // Ties go to the even neighbour, so -0.5 gives 0; anything past a half rounds up, so 2.51
        // gives 3.
        QCOMPARE(RoundHalfEven(0.5), 0LL);
        QCOMPARE(RoundHalfEven(1.5), 2LL);
        QCOMPARE(RoundHalfEven(2.5), 2LL);
        QCOMPARE(RoundHalfEven(-0.5), 0LL);
        QCOMPARE(RoundHalfEven(2.51), 3LL);
    }

    void stripColumnsShowTheirHues_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("hue");
        for (int x : {0, 1, 100, 239}) QTest::addRow("240 wide, column %d", x) << 240 << x << x;
        // At 223 wide, the first and last columns still reach hue 0 and hue 239.
        QTest::newRow("223 wide, first") << 223 << 0 << 0;
        QTest::newRow("223 wide, last") << 223 << 222 << 239;
        // 216 wide: the step is 0.9 as a 32-bit float, a little below 0.9, so
        // the edges near x.5 round down and the bands there come out empty.
        const QList<std::pair<int, int>> columns216{{0, 0},   {12, 13},   {13, 15},  {14, 16},
                                                    {30, 33}, {31, 35},   {32, 36},  {49, 55},
                                                    {67, 75}, {211, 235}, {215, 239}};
        for (const auto& [x, hue] : columns216)
            QTest::addRow("216 wide, column %d", x) << 216 << x << hue;
    }
    void stripColumnsShowTheirHues() {
        QFETCH(int, width);
        QFETCH(int, column);
        QFETCH(int, hue);
        // The strip is filled black first so that an unpainted pixel would show; row 8 checks the
        // bottom row of the 9-high strip as well.
        QImage strip(width, 9, QImage::Format_RGB32);
        strip.fill(Qt::black);
        DrawHueStrip(strip);
        const RgbBytes c = HlsToRgb(hue, 120, 240);
        QCOMPARE(strip.pixel(column, 0), qRgb(c.Red, c.Green, c.Blue));
        QCOMPARE(strip.pixel(column, 8), qRgb(c.Red, c.Green, c.Blue));
    }

    void narrowStripLeavesSeventeenHuesOut() {
        QImage strip(223, 1, QImage::Format_RGB32);
        DrawHueStrip(strip);
        QSet<QRgb> colours;
        for (int x = 0; x < strip.width(); ++x) colours.insert(strip.pixel(x, 0));
        // The 223 columns show 223 different hues, so 240 − 223 = 17 hues never appear.
        QCOMPARE(colours.size(), 223);
    }
};

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestHueStrip)
#include "test_hue_strip.moc"
