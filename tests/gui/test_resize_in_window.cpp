/*
 * Checks the batch resize choice from the main window end to end. ResizeControls in the batch
 * settings dialog write each change to the settings file, which ReadResizeSetting reads back. A
 * batch run from the window's list is compared byte for byte with marquetta-batch run on the same
 * settings file. A save with "CheckBoxSaveResized" set is compared pixel for pixel with
 * RenderWatermark drawn on FittedPicture. One MainWindowFixture serves every test: init opens it
 * and sets the mark text, and cleanup closes it and swaps in new ScriptedDialogs so queued answers
 * and recorded messages stay within one test.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include "block_stamp_checks.h"
#include "core/image/fitted_picture.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/settings/resize_setting.h"
#include "core/watermark/render_watermark.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "gui/batch/resize_controls.h"
#include "main_window_fixture.h"

using namespace marquetta;

namespace {

// The command line program, located at compile time from MARQUETTA_BINARY_DIR.
const QString kCommand = QStringLiteral(MARQUETTA_BINARY_DIR "/src/marquetta-batch");

}  // namespace

// The batch dialog's "Resize", the window's batch run and its save: shrunk
// before the mark is drawn, as marquetta-batch shrinks, and off unless asked.
class ResizeInWindowTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;

    // Looked up on each call, so the calls made after a Close and Open in
    // theDialogStoresEachChange reach the window that is open then.
    PicturesPage* Page() const { return f_.window->findChild<PicturesPage*>(); }
    ResizeControls* Controls() const { return Page()->BatchSettings()->Resize; }
    ResizeChoice Stored() const {
        // Reads the file anew on each call, so it shows what the controls have written so far, not
        // what they hold.
        return ReadResizeSetting(IniContent::FromFile(f_.window->SettingsFileName()));
    }
    void Save(const QString& fileName, int entry) {
        // Queued before the click, so the save dialog the button opens takes this answer.
        f_.dialogs->saveAnswers.enqueue(SaveChoice{fileName, entry});
        f_.Child<QPushButton>("Button2")->click();
    }

  private Q_SLOTS:
    void init() {
        QVERIFY(f_.Open());
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Shrunk"));
    }
    void cleanup() {
        // A dialog the test had no scripted answer for fails the test just run.
        QCOMPARE(f_.dialogs->unexpected, 0);
        f_.Close();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
    }

    // Off at first; each change is stored at once, the lengths of the mode
    // not chosen kept and greyed.
    void theDialogStoresEachChange() {
        ResizeControls* controls = Controls();
        // A default ResizeChoice is the off state, with both the width and the long-edge boxes
        // greyed.
        QCOMPARE(controls->Choice(), ResizeChoice());
        QVERIFY(!controls->Width->isEnabled() && !controls->LongEdge->isEnabled());
        controls->Mode->setCurrentIndex(static_cast<int>(ResizeMode::LongEdge));
        controls->LongEdge->setValue(1200);
        // Only the mode and the long edge were set; width and height keep 2048, so the other
        // mode's lengths are stored unchanged.
        QCOMPARE(Stored(), (ResizeChoice{ResizeMode::LongEdge, 2048, 2048, 1200}));
        QVERIFY(controls->LongEdge->isEnabled() && !controls->Height->isEnabled());
        controls->Mode->setCurrentIndex(static_cast<int>(ResizeMode::FitWithin));
        controls->Width->setValue(800);
        // Back in FitWithin, the long edge of 1200 is still stored although its box is now greyed.
        QCOMPARE(Stored(), (ResizeChoice{ResizeMode::FitWithin, 800, 2048, 1200}));
        QVERIFY(controls->Width->isEnabled() && controls->Height->isEnabled());
        QVERIFY(!controls->LongEdge->isEnabled());

        // A window opened on that file shows it again.
        f_.Close();
        QVERIFY(f_.Open());
        QCOMPARE(Controls()->Choice(), (ResizeChoice{ResizeMode::FitWithin, 800, 2048, 1200}));
    }

    // The window's batch (with the decode of the next file made ahead) and
    // marquetta-batch with the settings the window kept write the same bytes.
    void theWindowsBatchWritesTheCommandLinesBytes() {
        testutils::Sandbox photos;
        const QString inWindow = photos.path(QStringLiteral("window"));
        const QString onServer = photos.path(QStringLiteral("server"));
        // Two folders with the same JPEGs: the window's run overwrites one, the command's run the
        // other, and the results are compared pair by pair.
        QVERIFY(QDir().mkpath(inWindow) && QDir().mkpath(onServer));
        const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
        for (int i = 0; i < names.size(); ++i) {
            // Widths 900 and 1000 at height 700, so a long edge of 400 is the width; a.jpg goes
            // from 900x700 to 400 wide, about 311 high.
            const QImage picture = testutils::photoLike(900 + 100 * i, 700);
            for (const QString& folder : {inWindow, onServer})
                QVERIFY(!WriteJpegFile(picture, folder + QLatin1Char('/') + names[i]));
        }
        Controls()->Mode->setCurrentIndex(static_cast<int>(ResizeMode::LongEdge));
        // Set through the controls, which store each change at once, so the settings file handed
        // to the command already holds LongEdge 400.
        Controls()->LongEdge->setValue(400);
        Page()->BatchSettings()->ComboBox2->setCurrentIndex(1);  // exact gives way
        Page()->AppendListRows(
            {inWindow + QStringLiteral("/a.jpg"), inWindow + QStringLiteral("/b.jpg")});
        f_.Child<QTreeWidget>("ListView1")->selectAll();
        f_.Child<QToolButton>("SpeedButton8")->click();
        QCOMPARE(f_.dialogs->messages.size(), 0);
        f_.window->close();

        QProcess command;
        // The command gets the window's own settings file, a named font and two jobs; its output
        // must still match the window's byte for byte.
        command.start(kCommand, {QStringLiteral("--settings"),
                                 f_.sandbox.path(QStringLiteral("marquetta.ini")),
                                 QStringLiteral("--font"), QStringLiteral("DejaVu Sans"),
                                 QStringLiteral("--jobs"), QStringLiteral("2"), onServer});
        // A run longer than 60 seconds fails the test instead of hanging it.
        QVERIFY(command.waitForFinished(60000));
        QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());
        for (const QString& name : names) {
            const QByteArray fromWindow = testutils::readAll(inWindow + QLatin1Char('/') + name);
            // Each window result must be shrunk to 400 wide before the byte comparison means
            // anything.
            QCOMPARE(LoadPicture(inWindow + QLatin1Char('/') + name)->width(), 400);
            QCOMPARE(testutils::readAll(onServer + QLatin1Char('/') + name), fromWindow);
        }
    }

    // "Resized" beside the save button: the picture shrunk as the batch
    // settings say, the mark drawn on it at that size; unchecked, the view's
    // own picture at its full size.
    void theSaveShrinksOnlyWhenAsked_data() {
        QTest::addColumn<bool>("resized");
        QTest::addColumn<QSize>("size");
        QTest::newRow("unchecked") << false << QSize(640, 480);
        // 640x480 fitted within 320x320 takes the smaller scale, min(320/640, 320/480) = 0.5,
        // giving 320x240.
        QTest::newRow("resized") << true << QSize(320, 240);
    }
    void theSaveShrinksOnlyWhenAsked() {
        QFETCH(bool, resized);
        QFETCH(QSize, size);
        testutils::Sandbox box;
        const QString source = box.path(QStringLiteral("photo.bmp"));
        QVERIFY(!WriteBmpFile(testutils::photoLike(640, 480), source));
        f_.dialogs->openAnswers.enqueue({source});
        f_.Child<QPushButton>("Button1")->click();
        Controls()->Mode->setCurrentIndex(static_cast<int>(ResizeMode::FitWithin));
        Controls()->Width->setValue(320);
        Controls()->Height->setValue(320);
        f_.Child<QCheckBox>("CheckBoxSaveResized")->setChecked(resized);
        Save(box.path(QStringLiteral("saved.bmp")), 3);

        const QImage saved = *LoadPicture(box.path(QStringLiteral("saved.bmp")));
        QCOMPARE(saved.size(), size);
        // Unchecked, the file must equal the view's picture; checked, the expected picture is
        // rendered again on the fitted source with the window's style and drawn settings.
        QImage expected = f_.window->ViewPicture();
        if (resized) {
            QVERIFY(!RenderWatermark(FittedPicture(f_.window->SourcePicture(), {320, 320}),
                                     expected, f_.window->Style(), f_.window->DrawnSettings()));
        }
        // A difference of 0 in every channel: the saved pixels are exact.
        QCOMPARE(testutils::maxChannelDifference(saved, expected), 0);
    }
};

QTEST_MAIN(ResizeInWindowTest)
#include "test_resize_in_window.moc"
