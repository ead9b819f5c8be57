/*
 * Checks the view's zoom arithmetic against fixed cases: how FitZoom picks a zoom for a picture in
 * an area, how StepZoom moves along its ladder of levels between kSmallestZoom and kLargestZoom,
 * how ZoomedSize and ViewToPicture scale, and how ScrollKeepingAnchor keeps a picture point in
 * place. Every test except the scaling one takes its rows from a _data slot, and the tests share
 * no state.
 */
#include <QtTest>

#include "core/view/view_zoom.h"

using namespace marquetta;

// The arithmetic of the view's zoom that keeps the picture's shape.
class TestViewZoom : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void fitKeepsTheShapeAndNeverEnlarges_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<double>("zoom");
        // Width gives 500/2000 = 0.25 and height gives 500/1000 = 0.5; the smaller ratio wins, so
        // the whole picture fits.
        QTest::newRow("wide picture, width decides")
            << QSize(2000, 1000) << QSize(500, 500) << 0.25;
        QTest::newRow("tall picture, height decides") << QSize(600, 3000) << QSize(600, 600) << 0.2;
        QTest::newRow("exactly the area") << QSize(640, 480) << QSize(640, 480) << 1.0;
        // The ratios 8 and 12 would enlarge the picture, so the fit stays at 1.0.
        QTest::newRow("small picture at its own size") << QSize(100, 50) << QSize(800, 600) << 1.0;
        // The ratio 100/100000 = 0.001 is expected to come back as kSmallestZoom, even though the
        // picture then overflows the area.
        QTest::newRow("huge picture at the smallest zoom")
            << QSize(100000, 100000) << QSize(100, 100) << kSmallestZoom;
        QTest::newRow("no picture") << QSize() << QSize(100, 100) << 1.0;
    }
    void fitKeepsTheShapeAndNeverEnlarges() {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(double, zoom);
        QCOMPARE(FitZoom(picture, area), zoom);
        // Above the smallest zoom the whole picture is in the area.
        if (!picture.isEmpty() && zoom > kSmallestZoom) {
            const QSize shown = ZoomedSize(picture, FitZoom(picture, area));
            // A floor of 1 matches ZoomedSize, which never returns less than 1x1 (see the 3x2 case
            // below).
            QVERIFY(shown.width() <= std::max(area.width(), 1));
            QVERIFY(shown.height() <= std::max(area.height(), 1));
        }
    }

    void stepsFollowTheLadder_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("expected");
        QTest::newRow("in from 100 %") << 1.0 << 1 << 1.5;
        QTest::newRow("out from 100 %") << 1.0 << -1 << 2.0 / 3;
        QTest::newRow("two in") << 1.0 << 2 << 2.0;
        // 0.3 lies between the levels 0.25 and 1/3, so one step in lands on 1/3 and one step out
        // on 0.25.
        QTest::newRow("between levels, in") << 0.3 << 1 << 1.0 / 3;
        QTest::newRow("between levels, out") << 0.3 << -1 << 0.25;
        // Without this tolerance, 0.5 minus a rounding error would step in to 0.5 instead of to
        // 2/3.
        QTest::newRow("a hair below a level counts as on it") << 0.5 * (1 - 1e-12) << 1 << 2.0 / 3;
        QTest::newRow("not beyond the largest") << 32.0 << 3 << kLargestZoom;
        QTest::newRow("not below the smallest") << kSmallestZoom << -1 << kSmallestZoom;
        QTest::newRow("no step") << 0.25 << 0 << 0.25;
    }
    void stepsFollowTheLadder() {
        QFETCH(double, zoom);
        QFETCH(int, steps);
        QFETCH(double, expected);
        QCOMPARE(StepZoom(zoom, steps), expected);
    }

    void sizesAndPointsScale() {
        QCOMPARE(ZoomedSize(QSize(300, 200), 0.5), QSize(150, 100));
        QCOMPARE(ZoomedSize(QSize(300, 200), 1.5), QSize(450, 300));
        QCOMPARE(ZoomedSize(QSize(3, 2), kSmallestZoom), QSize(1, 1));
        // Each coordinate is divided by the zoom: 151 / 0.5 = 302 and 99 / 0.5 = 198.
        QCOMPARE(ViewToPicture(QPoint(151, 99), 0.5), QPoint(302, 198));
        // Fractions are dropped: 3 / 2 = 1.5 becomes 1 and 5 / 2 = 2.5 becomes 2.
        QCOMPARE(ViewToPicture(QPoint(3, 5), 2.0), QPoint(1, 2));
        QCOMPARE(ViewToPicture(QPoint(40, 7), 1.0), QPoint(40, 7));
    }

    // The picture point under the anchor stays under it.
    void theAnchorStays_data() {
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("in at the top-left") << QPoint(0, 0) << QPoint(0, 0) << 1.0 << 2.0;
        QTest::newRow("in at a point") << QPoint(100, 40) << QPoint(200, 150) << 1.0 << 1.5;
        QTest::newRow("out at a point") << QPoint(600, 300) << QPoint(50, 70) << 2.0 << 0.5;
    }
    void theAnchorStays() {
        QFETCH(QPoint, scroll);
        QFETCH(QPoint, anchor);
        QFETCH(double, from);
        QFETCH(double, to);
        const QPoint after = ScrollKeepingAnchor(scroll, anchor, from, to);
        const double before = (scroll.x() + anchor.x()) / from;
        // Scroll positions are whole pixels, so the anchored picture point may drift by up to one
        // view pixel, which is 1/to in picture units. For example, 100 + 200 = 300 at zoom 1.0
        // needs a scroll near 250 at zoom 1.5.
        QVERIFY(qAbs((after.x() + anchor.x()) / to - before) <= 1.0 / to);
        QVERIFY(qAbs((after.y() + anchor.y()) / to - (scroll.y() + anchor.y()) / from) <= 1.0 / to);
    }
};

QTEST_MAIN(TestViewZoom)
#include "test_view_zoom.moc"
