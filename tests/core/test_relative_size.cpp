#include <QFontDatabase>
#include <QtTest>
#include <cmath>

#include "core/watermark/relative_size.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "ink.h"

using namespace marquetta;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

WatermarkStyle outlinedStyle() {
    WatermarkStyle style = testutils::designedStyle(QStringLiteral("(c) Marquetta 2026"));
    style.BorderSize = 6;
    return style;
}

}  // namespace

class TestRelativeSize : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))); }

    void emSizeMeetsALinearWidth_data() {
        QTest::addColumn<double>("perEm");
        QTest::addColumn<double>("constant");
        QTest::addColumn<double>("target");
        QTest::newRow("no outline") << 4.2 << 0.0 << 500.0;
        QTest::newRow("outline") << 5.1 << 12.0 << 1234.5;
        QTest::newRow("target below the outline") << 3.0 << 40.0 << 10.0;
    }
    void emSizeMeetsALinearWidth() {
        QFETCH(double, perEm);
        QFETCH(double, constant);
        QFETCH(double, target);
        int calls = 0;
        const float em = EmSizeForWidth(target, 68.0f, [&](float size) {
            ++calls;
            return perEm * size + constant;
        });
        QVERIFY(calls <= 10);
        if (target > constant) {
            QVERIFY(std::abs(perEm * em + constant - target) < 0.01);
        } else {
            // The smallest size a font can still be laid out at.
            QCOMPARE(em, 0.5f);
        }
    }

    void textThatDrawsNothingKeepsItsSize() {
        QCOMPARE(EmSizeForWidth(300, 68.0f, [](float) { return 0.0; }), 68.0f);
    }

    // The same share of the width on pictures of 2, 12 and 24 megapixels of
    // one aspect: the drawn width, outline included, is the share within a
    // pixel, and a wider picture gets a larger text, not a wrapped one.
    void drawnWidthIsTheShareOfThePicture_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("percent");
        for (const double percent : {12.5, 40.0, 99.5}) {
            const QByteArray share = QByteArray::number(percent);
            QTest::newRow("2 MP, " + share + " %") << 1632 << 1224 << percent;
            QTest::newRow("12 MP, " + share + " %") << 4000 << 3000 << percent;
        }
        QTest::newRow("24 MP, 40 %") << 5664 << 4248 << 40.0;
    }
    void drawnWidthIsTheShareOfThePicture() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, percent);
        RenderSettings settings;
        settings.Effects.RelativeSizePercent = percent;
        QImage picture = testutils::plain(width, height);
        QVERIFY(!DrawWatermark(picture, outlinedStyle(), settings));

        const QRect ink = testutils::inkBounds(picture, kWhite);
        const double target = percent / 100.0 * width;
        // Antialiasing lights the pixels that the outline's edges cross: the
        // lit width is the drawn width rounded out to whole pixels.
        QVERIFY2(ink.width() >= target && ink.width() <= target + 2,
                 qPrintable(QStringLiteral("%1 pixels drawn for %2").arg(ink.width()).arg(target)));
    }

    // Offsets read as percentages: 10 % more of the width moves the mark by a
    // tenth of the picture, whatever its size.
    void offsetsArePercentOfTheSides_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("2 MP") << 1632 << 1224;
        QTest::newRow("12 MP") << 4000 << 3000;
    }
    void offsetsArePercentOfTheSides() {
        QFETCH(int, width);
        QFETCH(int, height);
        RenderSettings settings;
        settings.Effects.RelativeSizePercent = 30;
        settings.HorzPlacement = StringAlignmentNear;
        settings.VertPlacement = StringAlignmentNear;
        settings.OffsetX = 5;
        settings.OffsetY = 5;
        QImage still = testutils::plain(width, height);
        QVERIFY(!DrawWatermark(still, outlinedStyle(), settings));
        settings.OffsetX = 15;
        settings.OffsetY = 30;
        QImage moved = testutils::plain(width, height);
        QVERIFY(!DrawWatermark(moved, outlinedStyle(), settings));

        // Faint antialiasing can differ where the whole pixel grid moves.
        const QRect before = testutils::inkBounds(still, kWhite, 16);
        const QRect after = testutils::inkBounds(moved, kWhite, 16);
        QCOMPARE(after.size(), before.size());
        QVERIFY(before.left() > 0 && before.top() > 0);
        QCOMPARE(after.left() - before.left(), PercentOfSide(15, width) - PercentOfSide(5, width));
        QCOMPARE(after.top() - before.top(), PercentOfSide(30, height) - PercentOfSide(5, height));
        QCOMPARE(PercentOfSide(10, width), qRound(width / 10.0));
    }

    void shareOutsideItsRangeIsReported_data() {
        QTest::addColumn<double>("percent");
        QTest::newRow("above 100") << 150.0;
        QTest::newRow("below 1") << 0.5;
        QTest::newRow("negative") << -3.0;
        QTest::newRow("not a number") << std::nan("");
    }
    void shareOutsideItsRangeIsReported() {
        QFETCH(double, percent);
        RenderSettings settings;
        settings.Effects.RelativeSizePercent = percent;
        QImage picture = testutils::plain(400, 300);
        const std::optional<Failure> failure =
            DrawWatermark(picture, testutils::designedStyle(QStringLiteral("M")), settings);
        QVERIFY(failure);
        QVERIFY2(failure->Text().contains(QStringLiteral("relative size")),
                 qPrintable(failure->Text()));
        // The mark is still drawn at the style's own size.
        QImage plainRender = testutils::plain(400, 300);
        QVERIFY(!DrawWatermark(plainRender, testutils::designedStyle(QStringLiteral("M")), {}));
        QCOMPARE(picture, plainRender);
    }
};

QTEST_MAIN(TestRelativeSize)
#include "test_relative_size.moc"
