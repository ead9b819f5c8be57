#include <QFontDatabase>
#include <QLineF>
#include <QTransform>
#include <QtTest>
#include <cmath>

#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"
#include "core/watermark/render_watermark.h"
#include "core/watermark/sprite_stamp.h"
#include "core/watermark/tiled_mark.h"
#include "designed_style.h"
#include "ink.h"
#include "testutils.h"

using namespace marquetta;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// Whether the copy of the whole pattern whose cell (mark plus gap) holds a
// point of the picture is listed, when its mark covers that point. Points in
// the gaps need no copy.
bool drawnWhereAMarkIs(const TilePattern& pattern, const TileShifts& tiles, QSize picture,
                       QPointF point, int& onMarks) {
    QTransform turn;
    turn.rotate(pattern.Angle);
    const QPointF centre(picture.width() / 2.0, picture.height() / 2.0);
    const QPointF inPattern = turn.inverted().map(point - centre) + centre;
    const QSizeF step = TileStep(pattern);
    const QRectF& mark = pattern.MarkBounds;
    const double row = std::floor((inPattern.y() - mark.top()) / step.height());
    const double half =
        pattern.Stagger && std::fmod(std::abs(row), 2.0) == 1.0 ? step.width() / 2 : 0;
    const double column = std::floor((inPattern.x() - mark.left() - half) / step.width());
    const QPointF lattice(column * step.width() + half, row * step.height());
    if (!mark.translated(lattice).contains(inPattern)) return true;
    ++onMarks;
    const QPointF shift = turn.map(lattice) + centre - turn.map(centre);
    for (const QPointF& listed : tiles.Shifts) {
        if (QLineF(listed, shift).length() < 1e-6) return true;
    }
    return false;
}

// The text's box with its outline, laid out as the render lays it out.
QRectF markBounds(const WatermarkStyle& style, QSize picture) {
    TGPGraphicsPath path(FillModeAlternate);
    TGPFontFamily family(style.FontName);
    TGPStringFormat format(0, LANG_NEUTRAL);
    format.SetAlign(StringAlignmentCenter);
    format.SetLineAlign(StringAlignmentCenter);
    TGPPen pen(style.BorderColor, style.BorderSize);
    path.AddPathString(style.WatermarkText, -1, &family, FontStyleRegular, style.FontSize,
                       GpRect{0, 0, picture.width() - 1, picture.height() - 1}, &format);
    GpRectF bounds;
    path.GetBounds(&bounds, &pen);
    return {bounds.X, bounds.Y, bounds.Width, bounds.Height};
}

}  // namespace

class TestTiledMark : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))); }

    // A 100 × 50 mark on a 1000 × 500 picture, unturned: the copies that
    // touch the picture, counted by hand.
    void countsTheCopies_data() {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("stagger");
        QTest::addColumn<int>("copies");
        QTest::newRow("no gap") << 0 << false << 100;
        QTest::newRow("gap of a whole mark") << 100 << false << 25;
        QTest::newRow("half gap") << 50 << false << 49;
        // Odd rows start half a step to the left and hold one copy more.
        QTest::newRow("half gap, staggered") << 50 << true << 4 * 7 + 3 * 8;
    }
    void countsTheCopies() {
        QFETCH(int, gap);
        QFETCH(bool, stagger);
        QFETCH(int, copies);
        TilePattern pattern;
        pattern.MarkBounds = QRectF(0, 0, 100, 50);
        pattern.GapPercent = gap;
        pattern.Stagger = stagger;
        const TileShifts tiles = LayTiles(pattern, QSize(1000, 500));
        QVERIFY(!tiles.TooMany);
        QCOMPARE(int(tiles.Shifts.size()), copies);
        // The first copy is the mark in its place.
        QCOMPARE(tiles.Shifts.front(), QPointF(0, 0));
    }

    // Turned or not, staggered or not, every point of the picture on which
    // the endless pattern has a mark is drawn by a listed copy, and every copy
    // listed touches the picture.
    void coversThePicture_data() {
        QTest::addColumn<float>("angle");
        QTest::addColumn<bool>("stagger");
        QTest::addColumn<int>("gap");
        QTest::newRow("0") << 0.0f << false << 50;
        QTest::newRow("30, staggered") << 30.0f << true << 50;
        QTest::newRow("-45") << -45.0f << false << 120;
        QTest::newRow("90, staggered") << 90.0f << true << 0;
        QTest::newRow("200") << 200.0f << false << 30;
    }
    void coversThePicture() {
        QFETCH(float, angle);
        QFETCH(bool, stagger);
        QFETCH(int, gap);
        TilePattern pattern;
        pattern.MarkBounds = QRectF(230.5, 170.25, 140, 36);
        pattern.Angle = angle;
        pattern.GapPercent = gap;
        pattern.Stagger = stagger;
        const QSize picture(600, 400);
        const TileShifts tiles = LayTiles(pattern, picture);
        QVERIFY(tiles.Shifts.size() > 10);
        int onMarks = 0;
        for (int y = 0; y <= picture.height(); y += 5) {
            for (int x = 0; x <= picture.width(); x += 5) {
                QVERIFY2(drawnWhereAMarkIs(pattern, tiles, picture, QPointF(x, y), onMarks),
                         qPrintable(QStringLiteral("no copy drawn at (%1, %2)").arg(x).arg(y)));
            }
        }
        QVERIFY(onMarks > 500);
        QTransform turn;
        turn.rotate(angle);
        const QRectF whole(QPointF(0, 0), QSizeF(picture));
        for (const QPointF& shift : tiles.Shifts) {
            QVERIFY(turn.mapRect(pattern.MarkBounds).translated(shift).intersects(whole));
        }
    }

    // One copy stays where the placement put the mark; the pattern turns
    // about the picture's centre.
    void patternTurnsAboutThePictureCentre() {
        TilePattern pattern;
        pattern.MarkBounds = QRectF(250, 180, 100, 40);
        pattern.Angle = 90;
        pattern.GapPercent = 100;
        const TileShifts tiles = LayTiles(pattern, QSize(600, 400));
        // The mark's centre (300, 200) is the picture's: it stays put.
        QTransform turn;
        turn.rotate(90);
        const QPointF centre(300, 200);
        bool found = false;
        for (const QPointF& shift : tiles.Shifts) {
            found = found || QLineF(turn.map(centre) + shift, centre).length() < 1e-6;
        }
        QVERIFY(found);
    }

    void tooSmallAMarkIsRefused() {
        TilePattern pattern;
        pattern.MarkBounds = QRectF(0, 0, 1, 1);
        const TileShifts tiles = LayTiles(pattern, QSize(6000, 4000));
        QVERIFY(tiles.TooMany);
        QVERIFY(tiles.Shifts.empty());

        WatermarkStyle style = testutils::designedStyle(QStringLiteral("."));
        style.FontSize = 1;
        style.BorderSize = 0;
        RenderSettings settings;
        settings.Effects.Tiled = true;
        settings.Effects.TileGapPercent = 0;
        QImage picture = testutils::plain(3000, 2000);
        const std::optional<Failure> failure = DrawWatermark(picture, style, settings);
        QVERIFY(failure);
        QVERIFY2(failure->Text().contains(QStringLiteral("too small to tile")),
                 qPrintable(failure->Text()));
    }

    void emptyTextTilesNothing() {
        RenderSettings settings;
        settings.Effects.Tiled = true;
        QImage picture = testutils::plain(300, 200);
        QVERIFY(!DrawWatermark(picture, testutils::designedStyle(QString()), settings));
        QCOMPARE(picture, testutils::plain(300, 200));
    }

    // The render stamps the mark at every copy's place, whole pixels from
    // the single mark's place, and draws nothing anywhere else.
    void renderStampsEveryCopy_data() {
        QTest::addColumn<bool>("stagger");
        QTest::addColumn<int>("gap");
        QTest::newRow("rows") << false << 60;
        QTest::newRow("staggered") << true << 40;
    }
    void renderStampsEveryCopy() {
        QFETCH(bool, stagger);
        QFETCH(int, gap);
        const QSize size(1000, 700);
        WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
        style.FontSize = 40;
        QImage single = testutils::plain(size.width(), size.height());
        QVERIFY(!DrawWatermark(single, style, {}));
        const QRect area = testutils::inkBounds(single, kWhite).adjusted(-1, -1, 1, 1);

        RenderSettings settings;
        settings.Effects.Tiled = true;
        settings.Effects.TileGapPercent = gap;
        settings.Effects.TileStagger = stagger;
        QImage tiled = testutils::plain(size.width(), size.height());
        QVERIFY(!DrawWatermark(tiled, style, settings));

        TilePattern pattern;
        pattern.MarkBounds = markBounds(style, size);
        pattern.GapPercent = gap;
        pattern.Stagger = stagger;
        const TileShifts tiles = LayTiles(pattern, size);
        QVERIFY(tiles.Shifts.size() >= 20);

        QImage stamped = testutils::plain(size.width(), size.height());
        const QImage mark = single.copy(area);
        int whole = 0;
        for (const QPointF& shift : tiles.Shifts) {
            const QPoint at = area.topLeft() + shift.toPoint();
            const QRect place(at, area.size());
            for (int y = 0; y < area.height(); ++y) {
                for (int x = 0; x < area.width(); ++x) {
                    const QPoint p(at.x() + x, at.y() + y);
                    if (stamped.rect().contains(p)) stamped.setPixel(p, mark.pixel(x, y));
                }
            }
            if (tiled.rect().contains(place)) ++whole;
        }
        QVERIFY(whole >= 6);
        // Drawn once and stamped, a copy differs from the mark drawn in place
        // only by the rounding of blending it twice.
        QVERIFY2(testutils::maxChannelDifference(tiled, stamped) <= 2,
                 qPrintable(QString::number(testutils::maxChannelDifference(tiled, stamped))));
    }

    // Turned, the copies are turned and drawn once; every part of the
    // picture has a copy near it.
    void turnedRenderReachesEveryPart() {
        RenderSettings settings;
        settings.Angle = -30;
        settings.Effects.Tiled = true;
        settings.Effects.TileGapPercent = 50;
        QImage tiled = testutils::plain(800, 600);
        QVERIFY(
            !DrawWatermark(tiled, testutils::designedStyle(QStringLiteral("Marquetta")), settings));
        for (int y = 0; y + 150 <= 600; y += 75) {
            for (int x = 0; x + 150 <= 800; x += 75) {
                QVERIFY2(testutils::inkBounds(tiled.copy(x, y, 150, 150), kWhite).isValid(),
                         qPrintable(QStringLiteral("nothing near (%1, %2)").arg(x).arg(y)));
            }
        }
    }

    // A mark larger than the picture is drawn copy by copy rather than once;
    // the result is the same picture every time and the same through both
    // render entries.
    void largeMarkIsDrawnCopyByCopy() {
        WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
        style.FontSize = 150;
        RenderSettings settings;
        settings.Angle = 20;
        settings.Effects.Tiled = true;
        settings.Effects.TileGapPercent = 10;
        const QImage source = testutils::plain(160, 120);
        QImage drawn = source;
        QVERIFY(!DrawWatermark(drawn, style, settings));
        QVERIFY(testutils::inkBounds(drawn, kWhite).isValid());
        QImage view;
        QVERIFY(!RenderWatermark(source, view, style, settings));
        QCOMPARE(view, drawn);
    }

    // A stamp draws only the blocks that hold anything, and draws exactly
    // what the whole picture would.
    void stampSkipsEmptyBlocks() {
        QImage sprite(100, 70, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        for (int i = 0; i < 70; ++i) sprite.setPixel(i, i, qPremultiply(qRgba(200, 10, 10, 180)));
        const SpriteStamp stamp(sprite);
        QVERIFY(stamp.Blocks().size() >= 3 && stamp.Blocks().size() <= 5);

        QImage stamped = testutils::plain(160, 120);
        QImage whole = stamped;
        {
            TGPGraphics graphics(&stamped);
            QCOMPARE(stamp.DrawAt(graphics, QPoint(30, -10)), Ok);
            TGPGraphics reference(&whole);
            const TGPImage image(sprite);
            reference.DrawImageI(&image, 30, -10);
        }
        QCOMPARE(stamped, whole);
        QVERIFY(testutils::countPixelsNot(stamped, kWhite) == 60);
    }

    void gapOutsideItsRangeIsReported() {
        RenderSettings settings;
        settings.Effects.Tiled = true;
        settings.Effects.TileGapPercent = -5;
        QImage picture = testutils::plain(400, 300);
        const std::optional<Failure> failure =
            DrawWatermark(picture, testutils::designedStyle(QStringLiteral("M")), settings);
        QVERIFY(failure);
        QVERIFY2(failure->Text().contains(QStringLiteral("-5")), qPrintable(failure->Text()));
        // The single mark is drawn instead.
        QImage single = testutils::plain(400, 300);
        QVERIFY(!DrawWatermark(single, testutils::designedStyle(QStringLiteral("M")), {}));
        QCOMPARE(picture, single);
    }
};

QTEST_MAIN(TestTiledMark)
#include "test_tiled_mark.moc"
