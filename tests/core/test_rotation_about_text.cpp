#include <QFontDatabase>
#include <QLineF>
#include <QTransform>
#include <QtTest>

#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "ink.h"

using namespace marquetta;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

QImage rendered(const RenderSettings& settings, const QString& text = QStringLiteral("Marquetta")) {
    QImage picture = testutils::plain(640, 420);
    if (DrawWatermark(picture, testutils::designedStyle(text), settings)) return {};
    return picture;
}

}  // namespace

class TestRotationAboutText : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))); }

    // Placed at the centre, the text turns about the centre of its drawn box:
    // that centre stays, wherever the offsets moved the box.
    void centreStays_data() {
        QTest::addColumn<int>("offsetX");
        QTest::addColumn<int>("offsetY");
        QTest::addColumn<int>("angle");
        QTest::newRow("15") << 0 << 0 << 15;
        QTest::newRow("-30, moved") << -120 << 90 << -30;
        QTest::newRow("90, moved") << 150 << -20 << 90;
        QTest::newRow("180") << 0 << 0 << 180;
    }
    void centreStays() {
        QFETCH(int, offsetX);
        QFETCH(int, offsetY);
        QFETCH(int, angle);
        RenderSettings settings;
        settings.OffsetX = offsetX;
        settings.OffsetY = offsetY;
        settings.Effects.RotateAboutText = true;
        // Point-symmetric text: its box's centre is its centre of mass.
        const QImage straight = rendered(settings, QStringLiteral("HOH"));
        settings.Angle = angle;
        const QImage turned = rendered(settings, QStringLiteral("HOH"));
        QVERIFY(!straight.isNull() && !turned.isNull());

        const testutils::InkMass before = testutils::inkMass(straight, kWhite);
        const testutils::InkMass after = testutils::inkMass(turned, kWhite);
        QVERIFY2(QLineF(before.centroid, after.centroid).length() < 1.0,
                 qPrintable(QStringLiteral("centre moved from (%1, %2) to (%3, %4)")
                                .arg(before.centroid.x())
                                .arg(before.centroid.y())
                                .arg(after.centroid.x())
                                .arg(after.centroid.y())));
        QVERIFY(std::abs(after.mass - before.mass) < 0.03 * before.mass);
    }

    // Placed at an edge, the turned text keeps to that edge as the unturned
    // text did, so nothing of it leaves the picture.
    void edgePlacementKeepsTheTurnedText_data() {
        QTest::addColumn<int>("horz");
        QTest::addColumn<int>("vert");
        QTest::addColumn<int>("angle");
        QTest::newRow("bottom right, 15") << 2 << 2 << 15;
        QTest::newRow("top left, -30") << 0 << 0 << -30;
        QTest::newRow("bottom left, 90") << 0 << 2 << 90;
        QTest::newRow("top right, 45") << 2 << 0 << 45;
        QTest::newRow("middle right, -20") << 2 << 1 << -20;
    }
    void edgePlacementKeepsTheTurnedText() {
        QFETCH(int, horz);
        QFETCH(int, vert);
        QFETCH(int, angle);
        RenderSettings settings;
        settings.HorzPlacement = horz;
        settings.VertPlacement = vert;
        settings.Effects.RotateAboutText = true;
        const QImage straight = rendered(settings);
        settings.Angle = angle;
        const QImage turned = rendered(settings);

        const double before = testutils::inkMass(straight, kWhite).mass;
        const double after = testutils::inkMass(turned, kWhite).mass;
        QVERIFY2(std::abs(after - before) < 0.03 * before,
                 qPrintable(QStringLiteral("%1 drawn of %2").arg(after).arg(before)));
        const QRect unturned = testutils::inkBounds(straight, kWhite, 16);
        const QRect box = testutils::inkBounds(turned, kWhite, 16);
        // The turned box of the drawn box keeps to the edge; the ink inside it
        // comes close to it, the nearer the more the text fills its box's
        // corners, and never passes it.
        const int slack = 2;
        const int near = unturned.height() / 3;
        const auto keeps = [&](int turnedEdge, int unturnedEdge, int inwards) {
            const int depth = (turnedEdge - unturnedEdge) * inwards;
            return depth >= -slack && depth <= near;
        };
        if (horz == StringAlignmentNear) QVERIFY(keeps(box.left(), unturned.left(), 1));
        if (horz == StringAlignmentFar) QVERIFY(keeps(box.right(), unturned.right(), -1));
        if (vert == StringAlignmentNear) QVERIFY(keeps(box.top(), unturned.top(), 1));
        if (vert == StringAlignmentFar) QVERIFY(keeps(box.bottom(), unturned.bottom(), -1));
    }

    // Any text: its centre of mass turns about the centre of its box.
    void massTurnsAboutTheBoxCentre_data() {
        QTest::addColumn<int>("angle");
        QTest::newRow("15") << 15;
        QTest::newRow("-40") << -40;
        QTest::newRow("120") << 120;
    }
    void massTurnsAboutTheBoxCentre() {
        QFETCH(int, angle);
        RenderSettings settings;
        settings.Effects.RotateAboutText = true;
        const QImage straight = rendered(settings);
        settings.Angle = angle;
        const QImage turned = rendered(settings);

        const QPointF pivot = QRectF(testutils::inkBounds(straight, kWhite)).center();
        const QPointF before = testutils::inkMass(straight, kWhite).centroid;
        QTransform turn;
        turn.translate(pivot.x(), pivot.y());
        turn.rotate(angle);
        turn.translate(-pivot.x(), -pivot.y());
        const QPointF expected = turn.map(before);
        const QPointF after = testutils::inkMass(turned, kWhite).centroid;
        QVERIFY2(QLineF(expected, after).length() < 1.0,
                 qPrintable(QStringLiteral("expected (%1, %2), found (%3, %4)")
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(after.x())
                                .arg(after.y())));
    }

    // Bottom right at 15 degrees: turned about the text the mark stays on the
    // picture, where turned about the picture's corner it leaves.
    void bottomRightAtFifteenStaysOnThePicture() {
        RenderSettings settings;
        settings.HorzPlacement = StringAlignmentFar;
        settings.VertPlacement = StringAlignmentFar;
        const double straight = testutils::inkMass(rendered(settings), kWhite).mass;
        settings.Angle = 15;
        const double aboutCorner = testutils::inkMass(rendered(settings), kWhite).mass;
        settings.Effects.RotateAboutText = true;
        const QImage turned = rendered(settings);
        const double aboutText = testutils::inkMass(turned, kWhite).mass;

        QVERIFY2(aboutText > 0.97 * straight,
                 qPrintable(QStringLiteral("%1 of %2").arg(aboutText).arg(straight)));
        QVERIFY(aboutCorner < 0.5 * straight);
        const QRect box = testutils::inkBounds(turned, kWhite);
        QVERIFY(box.right() < 639 && box.bottom() < 419);
    }

    // Without an angle the text stays exactly as the plain render draws it.
    void noAngleDrawsThePlainMark() {
        RenderSettings settings;
        const QImage plainRender = rendered(settings);
        settings.Effects.RotateAboutText = true;
        QCOMPARE(rendered(settings), plainRender);
    }
};

QTEST_MAIN(TestRotationAboutText)
#include "test_rotation_about_text.moc"
