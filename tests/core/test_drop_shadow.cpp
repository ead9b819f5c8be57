#include <QFontDatabase>
#include <QPainter>
#include <QtTest>
#include <climits>

#include "core/watermark/drop_shadow.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "ink.h"
#include "testutils.h"

using namespace marquetta;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// A black mark with hard edges and no outline: every pixel is either the
// mark or the background, so a shadow's pixels can be told exactly.
WatermarkStyle hardBlackMark() {
    WatermarkStyle style = testutils::designedStyle(QStringLiteral("Shadow"));
    style.BorderColor = MakeArgb(0, 0, 0, 0);
    style.InnerColor = MakeArgb(255, 0, 0, 0);
    style.RenderSmoothing = SmoothingModeNone;
    return style;
}

RenderSettings topLeft() {
    RenderSettings settings;
    settings.HorzPlacement = StringAlignmentNear;
    settings.VertPlacement = StringAlignmentNear;
    settings.OffsetX = 40;
    settings.OffsetY = 20;
    return settings;
}

QImage onePixelMark() {
    QImage mark(21, 11, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    mark.setPixel(10, 5, qRgba(0, 0, 0, 255));
    return mark;
}

}  // namespace

class TestDropShadow : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))); }

    // Without blur the shadow is the mark's shape moved by the offset, in the
    // shadow's colour at its opacity over the picture, under the mark.
    void offsetAndOpacity_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("alpha");
        QTest::newRow("straight down, half") << 0 << 110 << 128;
        QTest::newRow("down right, opaque") << 35 << 100 << 255;
        QTest::newRow("down left, quarter") << -30 << 120 << 64;
        QTest::newRow("overlapping the mark") << 3 << 4 << 200;
    }
    void offsetAndOpacity() {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, alpha);
        QImage mark = testutils::plain(500, 300);
        QVERIFY(!DrawWatermark(mark, hardBlackMark(), topLeft()));

        RenderSettings settings = topLeft();
        settings.Effects.Shadow = true;
        settings.Effects.ShadowOffsetX = dx;
        settings.Effects.ShadowOffsetY = dy;
        settings.Effects.ShadowBlur = 0;
        settings.Effects.ShadowColor = MakeArgb(alpha, 200, 0, 0);
        QImage shadowed = testutils::plain(500, 300);
        QVERIFY(!DrawWatermark(shadowed, hardBlackMark(), settings));

        // Red at `alpha` over white, as the raster blends it.
        QImage expected(1, 1, QImage::Format_RGB32);
        expected.fill(kWhite);
        {
            QPainter painter(&expected);
            painter.fillRect(0, 0, 1, 1, QColor(200, 0, 0, alpha));
        }
        const QRgb shadowColour = expected.pixel(0, 0);
        const QRgb black = qRgb(0, 0, 0);
        int shadowPixels = 0;
        for (int y = 0; y < mark.height(); ++y) {
            for (int x = 0; x < mark.width(); ++x) {
                const bool isMark = mark.pixel(x, y) == black;
                const QPoint from(x - dx, y - dy);
                const bool underShadow = mark.rect().contains(from) && mark.pixel(from) == black;
                const QRgb want = isMark ? black : underShadow ? shadowColour : kWhite;
                if (shadowed.pixel(x, y) != want) {
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shadowed.pixel(x, y), 8, 16)
                                         .arg(want, 8, 16)));
                }
                shadowPixels += !isMark && underShadow;
            }
        }
        QVERIFY(shadowPixels > 500);
    }

    // Tiled, every copy casts its shadow, under the copies drawn after it.
    void everyTiledCopyCastsItsShadow() {
        WatermarkStyle style = hardBlackMark();
        style.FontSize = 30;
        RenderSettings settings;
        settings.Effects.Tiled = true;
        settings.Effects.TileGapPercent = 150;
        QImage marks = testutils::plain(600, 400);
        QVERIFY(!DrawWatermark(marks, style, settings));

        const QPoint offset(5, 9);
        settings.Effects.Shadow = true;
        settings.Effects.ShadowOffsetX = offset.x();
        settings.Effects.ShadowOffsetY = offset.y();
        settings.Effects.ShadowBlur = 0;
        settings.Effects.ShadowColor = MakeArgb(255, 0, 0, 200);
        QImage shadowed = testutils::plain(600, 400);
        QVERIFY(!DrawWatermark(shadowed, style, settings));

        const QRgb black = qRgb(0, 0, 0);
        const QRgb blue = qRgb(0, 0, 200);
        int shadowPixels = 0;
        for (int y = offset.y(); y < marks.height(); ++y) {
            for (int x = offset.x(); x < marks.width(); ++x) {
                const bool isMark = marks.pixel(x, y) == black;
                const bool underShadow = marks.pixel(x - offset.x(), y - offset.y()) == black;
                const QRgb want = isMark ? black : underShadow ? blue : kWhite;
                QCOMPARE(shadowed.pixel(x, y), want);
                shadowPixels += !isMark && underShadow;
            }
        }
        QVERIFY(shadowPixels > 2000);
    }

    // The blur spreads a pixel's coverage over exactly the radius, keeps its
    // total, and is as large as the mark plus the radius on each side.
    void blurReachesTheRadius_data() {
        QTest::addColumn<int>("radius");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("5") << 5;
        QTest::newRow("50") << 50;
    }
    void blurReachesTheRadius() {
        QFETCH(int, radius);
        const QImage shadow = BlurredShadow(onePixelMark(), radius, MakeArgb(255, 0, 0, 0));
        QCOMPARE(shadow.size(), QSize(21 + 2 * radius, 11 + 2 * radius));
        const QPoint centre(10 + radius, 5 + radius);
        int total = 0;
        for (int y = 0; y < shadow.height(); ++y) {
            for (int x = 0; x < shadow.width(); ++x) {
                const int alpha = qAlpha(shadow.pixel(x, y));
                total += alpha;
                if (std::max(std::abs(x - centre.x()), std::abs(y - centre.y())) > radius) {
                    QCOMPARE(alpha, 0);
                }
            }
        }
        if (radius == 0) QCOMPARE(total, 255);
        // Each pass rounds; a small blur keeps the total exactly, a wide one
        // spreads a single pixel below the last step of opacity.
        if (radius > 0 && radius <= 5) QVERIFY(std::abs(total - 255) <= 12);
        if (radius > 0) QVERIFY(qAlpha(shadow.pixel(centre)) < 255);
    }

    // A blurred shadow stays within the radius of the moved mark.
    void blurredShadowStaysNearTheMark() {
        QImage mark = testutils::plain(500, 300);
        QVERIFY(!DrawWatermark(mark, hardBlackMark(), topLeft()));
        const QRect markBox = testutils::inkBounds(mark, kWhite);

        RenderSettings settings = topLeft();
        settings.Effects.Shadow = true;
        settings.Effects.ShadowOffsetX = 10;
        settings.Effects.ShadowOffsetY = 90;
        settings.Effects.ShadowBlur = 12;
        settings.Effects.ShadowColor = MakeArgb(255, 0, 0, 255);
        QImage shadowed = testutils::plain(500, 300);
        QVERIFY(!DrawWatermark(shadowed, hardBlackMark(), settings));
        const QRect reach = markBox.translated(10, 90).adjusted(-12, -12, 12, 12);
        const QRect drawn = testutils::inkBounds(shadowed, kWhite);
        QVERIFY((markBox | reach).contains(drawn));
        // The blur's last steps fade below one level of opacity at its rim.
        QVERIFY(drawn.contains((markBox | reach).adjusted(3, 3, -3, -3)));
    }

    // A shadow whose mark lies partly off the picture is drawn from the part
    // that can reach the picture: the same pixels as with the whole mark.
    void shadowOfAMarkOffThePicture() {
        RenderSettings settings;
        settings.Effects.Shadow = true;
        settings.Effects.ShadowOffsetX = 0;
        settings.Effects.ShadowOffsetY = 40;
        settings.Effects.ShadowBlur = 6;
        // The mark's top lies above the rows whose shadow can reach the
        // picture: only its lower part is drawn and blurred.
        settings.OffsetY = -180;
        const WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
        QImage cut = testutils::plain(400, 300);
        QVERIFY(!DrawWatermark(cut, style, settings));
        QImage whole = testutils::plain(400, 600);
        QVERIFY(!DrawWatermark(whole, style, settings));
        QVERIFY(testutils::inkBounds(cut, kWhite).isValid());
        // The taller picture's layout is 300 pixels taller: its centre, and
        // the mark, 150 lower.
        QCOMPARE(cut, whole.copy(0, 150, 400, 300));
    }

    void valuesOutsideTheirRangeAreReported_data() {
        QTest::addColumn<int>("blur");
        QTest::addColumn<int>("offsetX");
        QTest::addColumn<QString>("named");
        QTest::newRow("blur 51") << 51 << 4 << "blur of 51";
        QTest::newRow("blur -1") << -1 << 4 << "blur of -1";
        QTest::newRow("offset beyond any picture") << 4 << 10001 << "offset 10001,4";
        QTest::newRow("offset at the end of the numbers") << 4 << INT_MIN << "offset -2147483648,4";
    }
    void valuesOutsideTheirRangeAreReported() {
        QFETCH(int, blur);
        QFETCH(int, offsetX);
        QFETCH(QString, named);
        RenderSettings settings;
        settings.Effects.Shadow = true;
        settings.Effects.ShadowBlur = blur;
        settings.Effects.ShadowOffsetX = offsetX;
        QImage picture = testutils::plain(400, 300);
        const std::optional<Failure> failure =
            DrawWatermark(picture, testutils::designedStyle(QStringLiteral("M")), settings);
        QVERIFY(failure);
        QVERIFY2(failure->Text().contains(named), qPrintable(failure->Text()));
        QImage plainRender = testutils::plain(400, 300);
        QVERIFY(!DrawWatermark(plainRender, testutils::designedStyle(QStringLiteral("M")), {}));
        QCOMPARE(picture, plainRender);
    }

    // Window and command line call the same render: a picture rendered from
    // a clean copy and one drawn on in place are the same, every time.
    void sameEveryTimeAndThroughBothEntries() {
        RenderSettings settings;
        settings.Angle = 25;
        settings.Effects.Shadow = true;
        settings.Effects.ShadowBlur = 9;
        settings.Effects.Tiled = true;
        settings.Effects.TileGapPercent = 30;
        const WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
        const QImage source = testutils::plain(700, 500, qRgb(90, 140, 60));
        QImage view;
        QVERIFY(!RenderWatermark(source, view, style, settings));
        QImage again;
        QVERIFY(!RenderWatermark(source, again, style, settings));
        QImage inPlace = source;
        QVERIFY(!DrawWatermark(inPlace, style, settings));
        QCOMPARE(again, view);
        QCOMPARE(inPlace, view);
    }
};

QTEST_MAIN(TestDropShadow)
#include "test_drop_shadow.moc"
