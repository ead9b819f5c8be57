/*
 * Drives the main window through MainWindowFixture to check the picture view's zoom. Each test
 * opens a fresh window in init, writes a striped BMP into the fixture's sandbox and opens it as
 * the working picture. It then zooms by key, tool button or Ctrl with the wheel, and reads the
 * result back from the TImage named Image1 and the ScrollBox1 scroll area around it. The checks
 * cover the fit on opening, the Fit to Window check box, the zoom steps, zooming about the
 * pointer, mapping clicks to picture pixels, and saving, which must not depend on the zoom.
 * cleanup destroys the fixture so no state carries from one test to the next.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/view/view_zoom.h"
#include "gui/app/image_view.h"
#include "main_window_fixture.h"

using marquetta::SaveChoice;
using marquetta::TImage;

// The view's zoom that keeps the picture's shape, beside "Fit to Window".
class ViewZoomTest : public QObject {
    Q_OBJECT

  private:
    // Built in init before every test and released in cleanup, so each test starts from a freshly
    // opened window.
    std::unique_ptr<MainWindowFixture> f_;

    TImage* View() const { return f_->Child<TImage>("Image1"); }
    QScrollArea* Box() const { return f_->Child<QScrollArea>("ScrollBox1"); }

    // Stripes, so that a scaled copy differs from the picture.
    QString Picture(const QString& name, QSize size) {
        // Colour bands change every 7 columns and every 5 rows; pixel (7, 0) gives (1 + 0) % 2 =
        // 1, the yellow colour, while (7, 5) gives (1 + 1) % 2 = 0, the dark one.
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, (x / 7 + y / 5) % 2 ? qRgb(250, 200, 10) : qRgb(9, 60, 90));
        const QString file = f_->sandbox.path(name);
        // A failed write aborts the whole run instead of letting later checks fail on a missing
        // file.
        if (!picture.save(file, "BMP")) qFatal("cannot write %s", qPrintable(file));
        return file;
    }

    void Key(QKeyCombination key) {
        QTest::keyClick(f_->window.get(), key.key(), key.keyboardModifiers());
    }

    // Width over height of the shown widget; for the 3000 by 1000 picture this should stay near
    // 3.0 whatever room the view has.
    double ShownRatio() const { return static_cast<double>(View()->width()) / View()->height(); }

  private Q_SLOTS:
    void init() {
        f_ = std::make_unique<MainWindowFixture>();
        QVERIFY(f_->Open());
    }
    void cleanup() { f_.reset(); }

    // A large picture opens whole with its shape; a small one at its size.
    void anOpenedPictureIsShownWhole() {
        f_->window->OpenWorkingPicture(Picture("wide.bmp", {3000, 1000}));
        // The room the scroll area gives without scroll bars; a fit must lie inside it and touch
        // at least one of its sides.
        const QSize room = Box()->maximumViewportSize();
        QVERIFY(View()->width() <= room.width() && View()->height() <= room.height());
        QVERIFY(View()->width() == room.width() || View()->height() == room.height());
        // The 0.02 tolerance allows for the shown size being rounded to whole pixels.
        QVERIFY(qAbs(ShownRatio() - 3.0) < 0.02);
        QVERIFY(!f_->Child<QCheckBox>("CheckBox1")->isChecked());
        // Zooming changes only the view: the picture itself keeps its file size.
        QCOMPARE(f_->window->ViewPicture().size(), QSize(3000, 1000));
        QCOMPARE(f_->Child<QLabel>("ZoomLabel")->text(),
                 QStringLiteral("%1 %").arg(qRound(View()->Zoom() * 100)));

        // 90 by 60 already fits the room, so it is shown at zoom 1 and not enlarged to fill it.
        f_->window->OpenWorkingPicture(Picture("small.bmp", {90, 60}));
        QCOMPARE(View()->size(), QSize(90, 60));
        QCOMPARE(View()->Zoom(), 1.0);
    }

    // "Fit to Window" still stretches a newly opened picture to the view.
    void fitToWindowStillStretches() {
        // Checked before the picture opens, so the new picture is stretched from the start.
        f_->Child<QCheckBox>("CheckBox1")->setChecked(true);
        f_->window->OpenWorkingPicture(Picture("wide.bmp", {3000, 1000}));
        QVERIFY(View()->Stretch());
        // Stretching fills the whole room, which drops the 3:1 shape.
        QCOMPARE(View()->size(), Box()->maximumViewportSize());

        // A zoom key ends the stretching and keeps the shape.
        Key(Qt::CTRL | Qt::Key_1);
        QVERIFY(!f_->Child<QCheckBox>("CheckBox1")->isChecked());
        // Ctrl+1 shows the picture at its own size, 3000 by 1000.
        QCOMPARE(View()->size(), QSize(3000, 1000));
    }

    void keysAndButtonsZoom_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("keys") << "keys";
        QTest::newRow("buttons") << "buttons";
    }
    // Runs once per row of keysAndButtonsZoom_data, so the keys and the tool buttons must give the
    // same steps.
    void keysAndButtonsZoom() {
        QFETCH(QString, how);
        const bool keys = how == "keys";
        f_->window->OpenWorkingPicture(Picture("big.bmp", {2400, 1600}));
        const double fit = View()->Zoom();
        // 2400 by 1600 is larger than the room, so the fit zoom is below 1 and Ctrl+0 later has a
        // distinct value to return to.
        QVERIFY(fit < 1.0);
        const auto act = [&](QKeyCombination key, const char* button) {
            if (keys)
                Key(key);
            else
                f_->Child<QToolButton>(button)->click();
        };

        act(Qt::CTRL | Qt::Key_1, "BtnZoomOriginal");
        QCOMPARE(View()->size(), QSize(2400, 1600));
        act(Qt::CTRL | Qt::Key_Plus, "BtnZoomIn");
        // One step up from 1 is 1.5: 2400 * 1.5 = 3600 and 1600 * 1.5 = 2400.
        QCOMPARE(View()->Zoom(), 1.5);
        QCOMPARE(View()->size(), QSize(3600, 2400));
        act(Qt::CTRL | Qt::Key_Minus, "BtnZoomOut");
        act(Qt::CTRL | Qt::Key_Minus, "BtnZoomOut");
        // Two steps down from 1.5 pass through 1 to 2/3; 1600 * 2/3 = 1066.67, shown as 1067 rows.
        QCOMPARE(View()->Zoom(), 2.0 / 3);
        QCOMPARE(View()->size(), QSize(1600, 1067));
        act(Qt::CTRL | Qt::Key_0, "BtnZoomFit");
        // Ctrl+0 must give back exactly the fit zoom the picture opened with.
        QCOMPARE(View()->Zoom(), fit);
        QCOMPARE(f_->Child<QLabel>("ZoomLabel")->text(),
                 QStringLiteral("%1 %").arg(qRound(fit * 100)));
        if (keys) {
            // Only the keys row tries Ctrl+=, which must step once up from the fit as
            // marquetta::StepZoom computes it.
            Key(Qt::CTRL | Qt::Key_Equal);
            QCOMPARE(View()->Zoom(), marquetta::StepZoom(fit, 1));
        }
    }

    // Ctrl with the wheel zooms about the pointer: the picture's pixel under
    // it stays under it; the wheel alone does not zoom.
    void ctrlWheelZoomsAboutThePointer() {
        f_->window->OpenWorkingPicture(Picture("big.bmp", {2400, 1600}));
        // Starts at zoom 1 and scrolls away from the origin, so keeping the pixel under the
        // pointer requires the scroll bars to move.
        Key(Qt::CTRL | Qt::Key_1);
        QWidget* viewport = Box()->viewport();
        Box()->horizontalScrollBar()->setValue(300);
        Box()->verticalScrollBar()->setValue(200);
        const QPoint pointer(viewport->width() / 3, viewport->height() / 4);
        const auto pixelUnderPointer = [&] {
            // The pointer's viewport position, mapped into the view widget and from there into
            // picture pixels.
            return View()->MapToPicture(View()->mapFrom(viewport, pointer));
        };
        const QPoint before = pixelUnderPointer();
        const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            // A synthetic wheel event with only a vertical angle delta; 120 is one notch of a
            // usual wheel.
            QWheelEvent event(QPointF(pointer), QPointF(viewport->mapToGlobal(pointer)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };

        wheel(120, Qt::ControlModifier);
        QCOMPARE(View()->Zoom(), 1.5);
        // Allows two pixels for rounding between the scroll offsets and the scaled picture.
        QVERIFY((pixelUnderPointer() - before).manhattanLength() <= 2);
        wheel(-240, Qt::ControlModifier);
        QCOMPARE(View()->Zoom(), 2.0 / 3);
        QVERIFY((pixelUnderPointer() - before).manhattanLength() <= 3);
        // Half notches add up.
        wheel(60, Qt::ControlModifier);
        QCOMPARE(View()->Zoom(), 2.0 / 3);
        wheel(60, Qt::ControlModifier);
        QCOMPARE(View()->Zoom(), 1.0);

        // Without Ctrl the wheel must leave the zoom alone.
        wheel(-120, Qt::NoModifier);
        QCOMPARE(View()->Zoom(), 1.0);
    }

    // A click sets the offsets in picture pixels at any zoom.
    void mousePlacementReadsThroughTheZoom() {
        f_->window->OpenWorkingPicture(Picture("small.bmp", {300, 200}));
        Key(Qt::CTRL | Qt::Key_Plus);
        Key(Qt::CTRL | Qt::Key_Plus);
        // Two steps from 1: 1 to 1.5, then 1.5 to 2.
        QCOMPARE(View()->Zoom(), 2.0);
        f_->Child<QCheckBox>("CheckBox2")->setChecked(true);
        // At zoom 2 the view point (101, 61) is picture pixel (50, 30), since 101 / 2 = 50.5 and
        // 61 / 2 = 30.5 both drop to the whole pixel.
        QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(101, 61));
        QCOMPARE(f_->Spin("SpinEdit1")->Value(), 50);
        QCOMPARE(f_->Spin("SpinEdit5")->Value(), 30);
    }

    // The zoom is the view's alone: what is saved is the same at any zoom.
    void savingIgnoresTheZoom_data() {
        // Filter numbers are passed through ScriptedDialogs as the save dialog's choice; the
        // suffix below pairs 1 with .jpg and 3 with .bmp.
        QTest::addColumn<int>("filter");
        QTest::newRow("jpg") << 1;
        QTest::newRow("bmp") << 3;
    }
    void savingIgnoresTheZoom() {
        QFETCH(int, filter);
        f_->window->OpenWorkingPicture(Picture("big.bmp", {1200, 900}));
        const QString suffix = filter == 1 ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
        const auto save = [&](const QString& name) {
            const QString file = f_->sandbox.path(name + suffix);
            // The answer is queued before the click, so the save dialog that the click opens finds
            // it.
            f_->dialogs->saveAnswers.enqueue(SaveChoice{file, filter});
            f_->Child<QPushButton>("Button2")->click();
            return testutils::readAll(file);
        };
        Key(Qt::CTRL | Qt::Key_1);
        const QByteArray atFull = save(QStringLiteral("full"));
        // An empty read would mean nothing was saved and would make the comparisons below
        // meaningless.
        QVERIFY(!atFull.isEmpty());
        for (const QKeyCombination key :
             {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_0, Qt::CTRL | Qt::Key_Minus}) {
            Key(key);
            // Zoom in, fit and zoom out must each save byte for byte the same file as the save
            // made at zoom 1.
            QCOMPARE(save(QStringLiteral("zoomed")), atFull);
        }
    }
};

// Creates the application the window needs and runs each private slot as a test.
QTEST_MAIN(ViewZoomTest)
#include "test_view_zoom.moc"
