/*
 * Tests the main window's placement controls. These are the 3 x 3 placement grid, the X and Y
 * offset spin edits, the mouse placement check box, and the picture view in natural and fitted
 * modes. Record connects to the window's Rendered signal and stores the placement and offsets seen
 * by each render, so the order of renders can be checked. CoreRender calls the core watermark
 * renderer directly with chosen settings, so the window's view can be compared with a known
 * render. Clicks go either straight to a widget or through the window handle, which also raises
 * the context menu request that a real right click sends.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

#include <cstdlib>

#include "core/watermark/relative_size.h"
#include "core/watermark/render_watermark.h"
#include "gui/app/image_view.h"
#include "gui/app/string_grid.h"
#include "main_window_fixture.h"

using marquetta::TImage;
using marquetta::TStringGrid;

namespace {

// The centre of a cell of the 33 x 33 grid: cells of 10 pixels and a line.
QPoint CellCentre(int col, int row) {
    // Each cell takes 11 pixels. For example, cell (2, 1) is centred at (27, 16).
    return {col * 11 + 5, row * 11 + 5};
}

// One render as Record sees it: the grid placement and the two offsets at that moment.
struct RenderState {
    int horz;
    int vert;
    int x;
    int y;
};

}  // namespace

// The placement grid, the offsets, the mouse placement and the fitted view.
class MainWindowPlacementTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    QList<RenderState> renders_;

    TStringGrid* Grid() const { return f_.Child<TStringGrid>("StringGrid1"); }
    TImage* View() const { return f_.Child<TImage>("Image1"); }
    QCheckBox* MousePlacement() const { return f_.Child<QCheckBox>("CheckBox2"); }
    int OffsetX() const { return f_.Spin("SpinEdit1")->Value(); }
    int OffsetY() const { return f_.Spin("SpinEdit5")->Value(); }

    // Through the window, as the platform delivers a click: a right press
    // also asks for a context menu there.
    void ClickThroughWindow(QWidget* widget, Qt::MouseButton button, QPoint position) {
        QTest::mouseClick(f_.window->windowHandle(), button, {},
                          widget->mapTo(f_.window.get(), position));
    }

    void SetOffsets(int x, int y) {
        f_.Spin("SpinEdit1")->SetValue(x);
        f_.Spin("SpinEdit5")->SetValue(y);
    }

    // What each render saw, in order.
    void Record() {
        renders_.clear();
        // The lambda reads the state when the signal fires, so each entry shows the steps in
        // between and not only the end result.
        QObject::connect(f_.window.get(), &marquetta::TFrmMain::Rendered, f_.window.get(), [this] {
            const marquetta::Placement placement = f_.window->CurrentPlacement();
            renders_ << RenderState{placement.Horz, placement.Vert, OffsetX(), OffsetY()};
        });
    }

    QImage CoreRender(bool mouse, int horz, int vert, int x, int y) const {
        marquetta::RenderSettings settings;
        settings.MousePlacement = mouse;
        settings.HorzPlacement = horz;
        settings.VertPlacement = vert;
        settings.OffsetX = x;
        settings.OffsetY = y;
        // The background is cleared, so the reference holds only the source picture and the text.
        settings.ClearBackground = true;
        QImage picture;
        // A non-zero result yields a null image, so a failed render cannot match a real view
        // picture.
        if (marquetta::RenderWatermark(f_.window->SourcePicture(), picture, f_.window->Style(),
                                       settings)) {
            return {};
        }
        return picture;
    }

  private Q_SLOTS:
    void init() {
        QVERIFY(f_.Open());
        // Text is set so that every render has something to place.
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Mark"));
    }

    void cleanup() {
        renders_.clear();
        f_.Close();
    }

    void gridStartsTopLeftNotAtThePlacement() {
        QCOMPARE(Grid()->Col(), 0);
        QCOMPARE(Grid()->Row(), 0);
        // The highlight sits at (0, 0) while the placement is the centre (1, 1). The highlight and
        // the placement are kept apart.
        QCOMPARE(f_.window->CurrentPlacement().Horz, 1);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 1);
    }

    void gridCellLookup_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("cell");
        QTest::newRow("first pixel") << QPoint(0, 0) << QPoint(0, 0);
        // 10 / 11 and 21 / 11 give cell (0, 1): the line pixel after cell 0 still belongs to it.
        QTest::newRow("grid line belongs to the cell before") << QPoint(10, 21) << QPoint(0, 1);
        QTest::newRow("second cell") << QPoint(11, 22) << QPoint(1, 2);
        QTest::newRow("last pixel") << QPoint(32, 32) << QPoint(2, 2);
        // x = 33 is past the three cells, so its column is -1. The row is still found on its own.
        QTest::newRow("right of the cells") << QPoint(33, 5) << QPoint(-1, 0);
        QTest::newRow("above the cells") << QPoint(5, -1) << QPoint(0, -1);
    }
    void gridCellLookup() {
        QFETCH(QPoint, point);
        QFETCH(QPoint, cell);
        QCOMPARE(Grid()->MouseToCell(point), cell);
    }

    // The click resets mouse placement and the offsets first; the mouse-up
    // then sets the placement and renders.
    void leftClickResetsOffsetsThenPlaces() {
        SetOffsets(15, 25);
        MousePlacement()->setChecked(true);
        Record();
        QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(2, 1));
        // Three renders, in order: X reset to 0 while Y is still 25, then Y reset to 0, then the
        // placement (2, 1) on release.
        QCOMPARE(renders_.size(), 3);
        QCOMPARE(renders_[0].horz, 1);
        QCOMPARE(renders_[0].x, 0);
        QCOMPARE(renders_[0].y, 25);
        QCOMPARE(renders_[1].horz, 1);
        QCOMPARE(renders_[1].y, 0);
        QCOMPARE(renders_[2].horz, 2);
        QCOMPARE(renders_[2].vert, 1);
        QVERIFY(!MousePlacement()->isChecked());
        QCOMPARE(Grid()->Col(), 2);
        QCOMPARE(Grid()->Row(), 1);
        QVERIFY(f_.Child<QPushButton>("BtnApply")->hasFocus());
        // The view matches a core render without mouse placement, at (2, 1) with zero offsets.
        QCOMPARE(f_.window->ViewPicture(), CoreRender(false, 2, 1, 0, 0));
    }

    void centreAfterTopLeft() {
        QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(0, 0));
        QCOMPARE(f_.window->CurrentPlacement().Horz, 0);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 0);
        // The second click goes from the top left to the centre, so the placement must change away
        // from (0, 0).
        QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(1, 1));
        QCOMPARE(f_.window->CurrentPlacement().Horz, 1);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 1);
    }

    void rightOrMiddleClickOnlyPlaces_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void rightOrMiddleClickOnlyPlaces() {
        QFETCH(Qt::MouseButton, button);
        SetOffsets(15, 25);
        MousePlacement()->setChecked(true);
        Record();
        ClickThroughWindow(Grid(), button, CellCentre(0, 2));
        // A single render for the new placement. The offsets, the mouse mode and the highlight are
        // left as they were.
        QCOMPARE(renders_.size(), 1);
        QCOMPARE(f_.window->CurrentPlacement().Horz, 0);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 2);
        QCOMPARE(OffsetX(), 15);
        QCOMPARE(OffsetY(), 25);
        QVERIFY(MousePlacement()->isChecked());
        QCOMPARE(Grid()->Col(), 0);
        QCOMPARE(Grid()->Row(), 0);
        QVERIFY(f_.Child<QPushButton>("BtnApply")->hasFocus());
        // The press went through the window, so a context menu was requested. The grid must not
        // let the window's menu open.
        QVERIFY(!f_.Child<QMenu>("PMRenderProperties")->isVisible());
    }

    void arrowKeysMoveTheHighlightAndResetTheOffsets() {
        // A right click sets the placement to (2, 2) and leaves the highlight at (0, 0), so the
        // arrow keys start from there.
        QTest::mouseClick(Grid(), Qt::RightButton, {}, CellCentre(2, 2));
        SetOffsets(15, 25);
        MousePlacement()->setChecked(true);
        Grid()->setFocus();
        Record();
        QTest::keyClick(Grid(), Qt::Key_Right);
        QCOMPARE(Grid()->Col(), 1);
        QCOMPARE(Grid()->Row(), 0);
        QVERIFY(!MousePlacement()->isChecked());
        QCOMPARE(OffsetX(), 0);
        QCOMPARE(OffsetY(), 0);
        // The two renders come from the offset resets. The keys move the highlight but keep the
        // placement at (2, 2).
        QCOMPARE(renders_.size(), 2);
        QCOMPARE(f_.window->CurrentPlacement().Horz, 2);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 2);

        // Offsets are already zero and mouse mode is off, so further moves render nothing.
        QTest::keyClick(Grid(), Qt::Key_Down);
        QCOMPARE(Grid()->Row(), 1);
        QCOMPARE(renders_.size(), 2);
        QTest::keyClick(Grid(), Qt::Key_Left);
        // The second Left at column 0 stays there.
        QTest::keyClick(Grid(), Qt::Key_Left);
        QCOMPARE(Grid()->Col(), 0);
        QCOMPARE(renders_.size(), 2);
    }

    void releaseOutsideTheCellsKeepsThePlacementButRenders() {
        QTest::mouseClick(Grid(), Qt::RightButton, {}, CellCentre(2, 0));
        SetOffsets(3, 4);
        Record();
        QTest::mousePress(Grid(), Qt::LeftButton, {}, CellCentre(1, 1));
        // (60, 60) is outside the 33 x 33 cells. The press already moved the highlight and reset
        // the offsets, and the release finds no cell, so the placement stays (2, 0).
        QTest::mouseRelease(Grid(), Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(f_.window->CurrentPlacement().Horz, 2);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 0);
        QCOMPARE(OffsetX(), 0);
        QCOMPARE(OffsetY(), 0);
        QCOMPARE(renders_.size(), 3);
        QCOMPARE(Grid()->Col(), 1);
        QCOMPARE(Grid()->Row(), 1);
    }

    void clickOnTheViewSetsTheOffsetsOnlyInMouseMode_data() {
        QTest::addColumn<bool>("mouseMode");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("off, left") << false << Qt::LeftButton;
        QTest::newRow("on, left") << true << Qt::LeftButton;
        QTest::newRow("on, right") << true << Qt::RightButton;
    }
    void clickOnTheViewSetsTheOffsetsOnlyInMouseMode() {
        QFETCH(bool, mouseMode);
        QFETCH(Qt::MouseButton, button);
        MousePlacement()->setChecked(mouseMode);
        const QImage before = f_.window->ViewPicture().copy();
        Record();
        ClickThroughWindow(View(), button, QPoint(30, 40));
        // The view has no menu of its own: a right click opens the window's.
        auto* menu = f_.Child<QMenu>("PMRenderProperties");
        // The popup is hidden so that it does not stay open past this row.
        QCOMPARE(menu->isVisible(), button == Qt::RightButton);
        menu->hide();
        if (!mouseMode) {
            QCOMPARE(renders_.size(), 0);
            QCOMPARE(OffsetX(), 0);
            QCOMPARE(f_.window->ViewPicture(), before);
            return;
        }
        // Two renders, one for each offset that the click sets.
        QCOMPARE(renders_.size(), 2);
        QCOMPARE(OffsetX(), 30);
        QCOMPARE(OffsetY(), 40);
        // Near/near whatever the grid says: the text's box starts at the click.
        QCOMPARE(f_.window->ViewPicture(), CoreRender(true, 1, 1, 30, 40));
        QCOMPARE(f_.window->ViewPicture(), CoreRender(false, 0, 0, 30, 40));
    }

    // With a size relative to the picture the render reads the offsets in
    // percent of its sides: a click sets them in percent, so the text lands
    // under the pointer instead of far off the picture.
    void clickWithRelativeSizeSetsPercentOffsets() {
        f_.Child<QCheckBox>("RelativeSize")->setChecked(true);
        MousePlacement()->setChecked(true);
        const QSize picture = f_.window->SourcePicture().size();
        const QPoint click(60, 80);
        ClickThroughWindow(View(), Qt::LeftButton, click);
        // Whole percent, rounded to the nearest.
        QCOMPARE(OffsetX(), (click.x() * 200 + picture.width()) / (2 * picture.width()));
        QCOMPARE(OffsetY(), (click.y() * 200 + picture.height()) / (2 * picture.height()));
        // Mapping the percent back must land within half a percent of the side, plus a pixel for
        // integer division.
        QVERIFY(std::abs(marquetta::PercentOfSide(OffsetX(), picture.width()) - click.x()) <=
                picture.width() / 200 + 1);
        QVERIFY(std::abs(marquetta::PercentOfSide(OffsetY(), picture.height()) - click.y()) <=
                picture.height() / 200 + 1);
    }

    // The display mode plays no part in what is drawn, and a click on the
    // stretched view lands on the picture pixel under the pointer.
    void fittedViewMapsClicksToPicturePixels() {
        auto* box = f_.Child<QScrollArea>("ScrollBox1");
        // The natural picture is taken while the viewport is wide. The window is then shrunk below
        // the picture width, so fitting has to scale it down.
        f_.window->resize(1400, 1000);
        QTRY_VERIFY(box->maximumViewportSize().width() > 1000);
        f_.Child<QAction>("Clearpaintbox1")->trigger();
        const QImage natural = f_.window->ViewPicture().copy();
        const QSize picture = natural.size();
        f_.window->resize(900, 600);
        QTRY_VERIFY(box->maximumViewportSize().width() < picture.width());

        const auto renders = f_.RenderSpy();
        f_.Child<QCheckBox>("CheckBox1")->setChecked(true);
        // Switching to the fitted view changes only the display and starts no render.
        QCOMPARE(renders->count(), 0);
        QVERIFY(View()->Stretch());
        QCOMPARE(View()->size(), box->maximumViewportSize());
        f_.Child<QPushButton>("BtnApply")->click();
        // Apply draws the same picture as before, so the display mode has no effect on the result.
        QCOMPARE(f_.window->ViewPicture(), natural);

        MousePlacement()->setChecked(true);
        const QPoint click(View()->width() / 2, View()->height() / 3);
        QTest::mouseClick(View(), Qt::LeftButton, {}, click);
        // The view coordinates are scaled to the picture and truncated. For example, x = 440 on an
        // 880-pixel view of a 1200-pixel picture gives 600.
        QCOMPARE(OffsetX(), click.x() * picture.width() / View()->width());
        QCOMPARE(OffsetY(), click.y() * picture.height() / View()->height());
        QCOMPARE(f_.window->ViewPicture().size(), picture);

        f_.Child<QCheckBox>("CheckBox1")->setChecked(false);
        QVERIFY(!View()->Stretch());
        QCOMPARE(View()->size(), picture);
    }

    void clearingWhileFittedShowsNaturalSize() {
        f_.Child<QCheckBox>("CheckBox1")->setChecked(true);
        f_.Child<QAction>("Clearpaintbox1")->trigger();
        // Clearing keeps the check box checked, yet the view drops stretching and sizes itself to
        // the picture.
        QVERIFY(f_.Child<QCheckBox>("CheckBox1")->isChecked());
        QVERIFY(!View()->Stretch());
        QVERIFY(View()->AutoSize());
        QCOMPARE(View()->size(), f_.window->ViewPicture().size());
    }
};

QTEST_MAIN(MainWindowPlacementTest)
#include "test_main_window_placement.moc"
