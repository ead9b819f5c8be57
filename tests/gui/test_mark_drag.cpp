#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/watermark/relative_size.h"
#include "core/watermark/render_watermark.h"
#include "gui/app/edge_scroll.h"
#include "gui/app/image_view.h"
#include "gui/app/mark_drag.h"
#include "main_window_fixture.h"

using marquetta::KeptInside;
using marquetta::TImage;

// Dragging the mark over the view while "Use mouse to set watermark
// position" is on.
class MarkDragTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;

    TImage* View() const { return f_.Child<TImage>("Image1"); }
    QPoint Offsets() const {
        return {f_.Spin("SpinEdit1")->Value(), f_.Spin("SpinEdit5")->Value()};
    }

    void Press(QPoint at) {
        QTest::mousePress(View(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // A move with the left button held, as the platform reports it.
    void MoveTo(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, View()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &move);
        QCoreApplication::processEvents();
    }
    void Release(QPoint at) {
        QTest::mouseRelease(View(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    // The offsets a click at `at` sets, in the unit the render reads.
    QPoint ExpectedOffsets(QPoint at, bool percent) const {
        if (!percent) return at;
        const QSize picture = f_.window->SourcePicture().size();
        return {marquetta::PercentAtPixel(at.x(), picture.width()),
                marquetta::PercentAtPixel(at.y(), picture.height())};
    }

    QImage CoreRender(QPoint offsets) const {
        marquetta::RenderSettings settings = f_.window->DrawnSettings();
        settings.OffsetX = offsets.x();
        settings.OffsetY = offsets.y();
        QImage picture;
        if (marquetta::RenderWatermark(f_.window->SourcePicture(), picture, f_.window->Style(),
                                       settings)) {
            return {};
        }
        return picture;
    }

  private Q_SLOTS:
    void init() {
        QVERIFY(f_.Open());
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Mark"));
        f_.Child<QCheckBox>("CheckBox2")->setChecked(true);
        QCoreApplication::processEvents();
    }

    void cleanup() { f_.Close(); }

    // Every step of the drag sets the offsets the click rule gives the
    // pointer's point, and the view shows the mark there at once.
    void dragMovesTheMarkLive_data() {
        QTest::addColumn<bool>("relativeSize");
        QTest::newRow("pixels") << false;
        QTest::newRow("percent of the picture") << true;
    }
    void dragMovesTheMarkLive() {
        QFETCH(bool, relativeSize);
        f_.Child<QCheckBox>("RelativeSize")->setChecked(relativeSize);
        const int far = QApplication::startDragDistance() + 1;
        const QList<QPoint> path{{40 + far, 50}, {120, 90}, {300, 200}, {310, 205}};
        Press({40, 50});
        QCOMPARE(Offsets(), ExpectedOffsets({40, 50}, relativeSize));
        for (const QPoint& at : path) {
            MoveTo(at);
            QCOMPARE(Offsets(), ExpectedOffsets(at, relativeSize));
            QCOMPARE(f_.window->ViewPicture(), CoreRender(Offsets()));
        }
        Release(path.last());
        QCOMPARE(Offsets(), ExpectedOffsets(path.last(), relativeSize));
    }

    // A press and release that stay within the drag distance are a click:
    // the offsets are the press's, not the wobble's.
    void aShakyClickIsAClick() {
        const int near = QApplication::startDragDistance() - 1;
        Press({60, 70});
        MoveTo({60 + near, 70});
        Release({60 + near, 70});
        QCOMPARE(Offsets(), QPoint(60, 70));
    }

    // Beyond the view the mark would leave the picture: the drag stops at
    // its edge.
    void dragBeyondTheViewStopsAtItsEdge() {
        Press({100, 100});
        MoveTo({-50, View()->height() + 80});
        QCOMPARE(Offsets(), QPoint(0, View()->height() - 1));
        MoveTo({View()->width() + 5, -3});
        QCOMPARE(Offsets(), QPoint(View()->width() - 1, 0));
        Release({View()->width() + 5, -3});
    }

    void withoutMousePlacementNothingMoves() {
        f_.Child<QCheckBox>("CheckBox2")->setChecked(false);
        const QImage before = f_.window->ViewPicture().copy();
        Press({30, 30});
        MoveTo({200, 150});
        Release({200, 150});
        QCOMPARE(Offsets(), QPoint(0, 0));
        QCOMPARE(f_.window->ViewPicture(), before);
    }

    // A picture larger than the view, zoomed in: a drag held at an edge of
    // the view scrolls towards it, the mark following the pointer over the
    // picture; back inside the view, or released, the view stays.
    void dragAtTheViewsEdgeScrollsTheView_data() {
        QTest::addColumn<QPoint>("edge");  // -1, 0 or 1 on each axis
        QTest::newRow("right") << QPoint(1, 0);
        QTest::newRow("left") << QPoint(-1, 0);
        QTest::newRow("bottom") << QPoint(0, 1);
        QTest::newRow("top") << QPoint(0, -1);
        QTest::newRow("beyond the bottom right corner") << QPoint(1, 1);
    }
    void dragAtTheViewsEdgeScrollsTheView() {
        QFETCH(QPoint, edge);
        QImage big(2400, 1600, QImage::Format_RGB32);
        big.fill(qRgb(30, 90, 160));
        const QString file = f_.sandbox.path(QStringLiteral("big.bmp"));
        QVERIFY(big.save(file, "BMP"));
        f_.window->OpenWorkingPicture(file);
        QTest::keyClick(f_.window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(View()->size(), QSize(2400, 1600));
        auto* box = f_.Child<QScrollArea>("ScrollBox1");
        QWidget* viewport = box->viewport();
        QScrollBar* across = box->horizontalScrollBar();
        QScrollBar* down = box->verticalScrollBar();
        across->setValue(across->maximum() / 2);
        down->setValue(down->maximum() / 2);
        const QPoint start(across->value(), down->value());
        const QPoint viewSize(viewport->width(), viewport->height());
        // On the edge, or well beyond it where the row says so.
        const QPoint outside = edge.x() != 0 && edge.y() != 0 ? QPoint(40, 40) : QPoint(-2, -2);
        const auto onView = [&](QPoint viewportAt) {
            return View()->mapFrom(viewport, viewportAt);
        };
        const QPoint centre = viewSize / 2;
        const QPoint pointer(edge.x() == 0  ? centre.x()
                             : edge.x() < 0 ? -outside.x() - 1
                                            : viewSize.x() + outside.x(),
                             edge.y() == 0  ? centre.y()
                             : edge.y() < 0 ? -outside.y() - 1
                                            : viewSize.y() + outside.y());

        Press(onView(centre));
        MoveTo(onView(pointer));
        const auto moved = [&] { return QPoint(across->value(), down->value()) - start; };
        const auto farEnough = [&] {
            const QPoint step = moved();
            return (edge.x() == 0 || step.x() * edge.x() >= 60) &&
                   (edge.y() == 0 || step.y() * edge.y() >= 60);
        };
        QTRY_VERIFY2(farEnough(),
                     qPrintable(QStringLiteral("%1, %2").arg(moved().x()).arg(moved().y())));
        // Only towards the edge.
        if (edge.x() == 0) QCOMPARE(moved().x(), 0);
        if (edge.y() == 0) QCOMPARE(moved().y(), 0);
        QCOMPARE(Offsets(), View()->MapToPicture(KeptInside(onView(pointer), View()->rect())));
        QCOMPARE(f_.window->ViewPicture(), CoreRender(Offsets()));

        // Back inside the view the scrolling stops.
        MoveTo(onView(centre));
        const QPoint held(across->value(), down->value());
        QTest::qWait(6 * marquetta::EdgeScroll::kStepMs);
        QCOMPARE(QPoint(across->value(), down->value()), held);

        // At the edge again it goes on until the release.
        MoveTo(onView(pointer));
        QTRY_VERIFY(QPoint(across->value(), down->value()) != held);
        Release(onView(pointer));
        const QPoint released(across->value(), down->value());
        QTest::qWait(6 * marquetta::EdgeScroll::kStepMs);
        QCOMPARE(QPoint(across->value(), down->value()), released);
    }

    // Press, drag and release are one step: one undo goes back to where the
    // mark was before the press, one redo to where it was dropped.
    void oneDragIsOneUndoStep() {
        auto* undo = f_.Child<QAction>("MIUndo");
        auto* redo = f_.Child<QAction>("MIRedo");
        QCOMPARE(Offsets(), QPoint(0, 0));
        Press({20, 20});
        for (int x = 40; x <= 240; x += 20) MoveTo({x, x / 2});
        Release({240, 120});
        QCOMPARE(Offsets(), QPoint(240, 120));
        undo->trigger();
        QCOMPARE(Offsets(), QPoint(0, 0));
        QVERIFY(f_.Child<QCheckBox>("CheckBox2")->isChecked());
        redo->trigger();
        QCOMPARE(Offsets(), QPoint(240, 120));
        QCOMPARE(f_.window->ViewPicture(), CoreRender({240, 120}));
    }
};

QTEST_MAIN(MarkDragTest)
#include "test_mark_drag.moc"
