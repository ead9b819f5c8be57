/*
 * Exercises the batch run started from the Pictures page's start button. Each test writes JPEG or
 * BMP sources into a fresh sandbox, lists and selects rows through the page and sets the batch
 * dialog's options. It then clicks start and checks three things: the window titles collected
 * during the run, the messages captured by ScriptedDialogs, and the files left in the folder.
 * BetweenFirstAndSecondFile hooks the Rendered signal to act from the event loop after the first
 * file, which is how stops, deletions and edits during a run are made. PipelineResult repeats
 * load, render and save on a copy without the window, so the window's bytes can be compared with
 * the core's.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QQueue>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "core/batch/batch_output_names.h"
#include "core/batch/output_quality.h"
#include "core/batch/save_batch_result.h"
#include "core/batch/style_hash.h"
#include "core/image/picture_decoders.h"
#include "core/image/stamp_record.h"
#include "core/settings/ini_file.h"
#include "core/watermark/render_watermark.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

namespace {

// Hands out the numbers it was given, in order.
class ListedRandom : public marquetta::RandomSource {
  public:
    // Takes ownership of the list; each NextBelow call consumes one value from the front.
    explicit ListedRandom(QList<int> values) : values_(std::move(values)) {}
    // Once the list is used up, or when a value is not below bound, the result is 0. With values
    // {5} and bound 3, the call returns 0.
    int NextBelow(int bound) override {
        const int value = values_.isEmpty() ? 0 : values_.takeFirst();
        return value < bound ? value : 0;
    }

  private:
    QList<int> values_;
};

// The exact warning text expected when a start finds no selected row.
const QString kNothingSelected = QStringLiteral("No images selected for processing!");

// Title(2, 3) gives "Marquetta (2 of 3 processed)". The total is the number of selected rows, not
// of listed rows.
QString Title(int done, int of) {
    return QStringLiteral("Marquetta (%1 of %2 processed)").arg(done).arg(of);
}

}  // namespace

// The batch run from the "Pictures" page: which rows it takes, what it writes,
// what it tells, and how it meets the user between files.
class BatchRunTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    // A fresh folder for each test's pictures.
    std::unique_ptr<testutils::Sandbox> files_;
    // Shifts the gradient hue by 47 degrees per file, so that no two sources are the same picture.
    // init resets it so every test draws the same series.
    int fileNumber_ = 0;

    marquetta::PicturesPage* Page() const {
        return f_.window->findChild<marquetta::PicturesPage*>();
    }
    QTreeWidget* List() const { return f_.Child<QTreeWidget>("ListView1"); }
    marquetta::TForm1* Settings() const { return Page()->BatchSettings(); }

    // A photo-like picture that differs from file to file.
    QString WriteSource(const QString& name, QSize size = QSize(240, 160)) {
        QImage picture(size, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        // For file n the gradient runs from hue (n*47)%360 to that hue plus 120. File 0 goes from
        // 0 to 120 and file 1 from 47 to 167.
        gradient.setColorAt(0, QColor::fromHsv((fileNumber_ * 47) % 360, 160, 220));
        gradient.setColorAt(1, QColor::fromHsv((fileNumber_ * 47 + 120) % 360, 200, 90));
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        // Counted after drawing, so writing the same name again gives a different picture, as
        // aFileChangedAfterItsDecodeAheadIsReadAgain needs.
        ++fileNumber_;
        const QString path = files_->path(name);
        // A name ending in .bmp is saved as BMP and any other name as JPEG at quality 92. A failed
        // save returns an empty path, which the tests then treat as missing.
        if (name.endsWith(QLatin1String(".bmp")))
            return picture.save(path, "BMP") ? path : QString();
        return picture.save(path, "JPG", 92) ? path : QString();
    }

    QStringList WriteSources(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) paths << WriteSource(name);
        return paths;
    }

    // Rows are appended in the order of paths, so the indexes in selected are row numbers into
    // that list. An empty selected list adds rows without selecting any.
    void ListAndSelect(const QStringList& paths, const QList<int>& selected) {
        Page()->AppendListRows(paths);
        for (int row : selected) List()->topLevelItem(row)->setSelected(true);
    }

    // The tests check files, titles and messages right after this click, so the whole run,
    // including its event loop turns between files, is expected to end before click returns.
    void Start() { f_.Child<QToolButton>("SpeedButton8")->click(); }

    // The titles the run wrote, in order.
    QStringList RunCollectingTitles() {
        QStringList titles;
        // The lambda holds titles by reference, which is why the connection is cut before titles
        // goes out of scope.
        const auto connection = connect(f_.window.get(), &QWidget::windowTitleChanged,
                                        [&titles](const QString& title) { titles << title; });
        Start();
        disconnect(connection);
        return titles;
    }

    QStringList FilesInSandbox() const {
        QStringList files =
            QDir(files_->path())
                .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        // The settings file is left out so that the before and after listings differ only by
        // pictures.
        files.removeAll(QStringLiteral("marquetta.ini"));
        return files;
    }

    // Runs `step` once, from the event loop between files, after the first
    // render of the run.
    void BetweenFirstAndSecondFile(std::function<void()> step) {
        // The flag is shared by the lambda's copies, and the connection is never cut, so the flag
        // keeps step to one call even as later renders fire. Renders outside batch mode are
        // ignored, so a preview before the start does not trigger it.
        auto done = std::make_shared<bool>(false);
        connect(f_.window.get(), &marquetta::TFrmMain::Rendered, f_.window.get(),
                [this, done, step = std::move(step)] {
                    if (*done || !f_.window->IsBatchMode()) return;
                    *done = true;
                    // A zero-delay timer runs the step on a later turn of the event loop instead
                    // of inside the Rendered emission, so it lands between two files.
                    QTimer::singleShot(0, f_.window.get(), step);
                });
    }

    // What the core writes for the same source, style and settings, without
    // any window: load, render, write.
    QByteArray PipelineResult(const QString& source, const QString& text, int formatIndex,
                              bool makeBackup, marquetta::Placement placement,
                              int quality = marquetta::kDefaultOutputQuality) {
        // Works on a copy in pipeline/ so that neither the source nor the window's own result is
        // touched. The old copy is removed first because QFile::copy does not replace an existing
        // file.
        const QString copy =
            files_->path(QStringLiteral("pipeline/") + QFileInfo(source).fileName());
        QDir(files_->path()).mkpath(QStringLiteral("pipeline"));
        QFile::remove(copy);
        if (!QFile::copy(source, copy)) return {};
        // Only the text differs from the window's style. Offset, angle and placement are taken
        // from the same controls the window renders with.
        marquetta::WatermarkStyle style = f_.window->Style();
        style.WatermarkText = text;
        marquetta::RenderSettings settings;
        settings.OffsetX = f_.Spin("SpinEdit1")->Value();
        settings.OffsetY = f_.Spin("SpinEdit5")->Value();
        settings.Angle = f_.Spin("SpinEdit6")->Value();
        settings.HorzPlacement = placement.Horz;
        settings.VertPlacement = placement.Vert;
        QImage view;
        // A true result from RenderWatermark is treated as a failure and gives an empty array,
        // which no written file can match.
        if (marquetta::RenderWatermark(*marquetta::LoadPicture(copy), view, style, settings)) {
            return {};
        }
        marquetta::SaveBatchResult(view, copy,
                                   marquetta::BatchOptions{formatIndex, makeBackup, {}, quality});
        // The result path comes from the same naming rule the batch uses. For beach.jpg with
        // format 0 and backup, that is beach_wtm.jpg beside the copy.
        const auto names = marquetta::BatchOutputNames(copy, formatIndex, makeBackup);
        return names ? testutils::readAll(names->result) : QByteArray();
    }

    // "/x/a.jpg" becomes "/x/a_wtm.jpg". completeBaseName keeps inner dots, so "a.b.jpg" becomes
    // "a.b_wtm.jpg".
    static QString Output(const QString& source,
                          const QString& extension = QStringLiteral(".jpg")) {
        const QFileInfo info(source);
        return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_wtm") +
               extension;
    }

  private Q_SLOTS:
    void init() {
        files_ = std::make_unique<testutils::Sandbox>();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
        fileNumber_ = 0;
        // A fixed seed makes random placements repeat between runs, so each test draws the same
        // positions.
        f_.random = std::make_shared<marquetta::SeededRandom>(7);
        QVERIFY(f_.Open());
        f_.Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Batch"));
        // A fixed font size and full alphas give every test the same style before any test changes
        // it.
        f_.Spin("UDFontSize")->SetValue(40);
        f_.Spin("UDInnerAlpha")->SetValue(255);
        f_.Spin("UDBorderAlpha")->SetValue(255);
    }

    void cleanup() { f_.Close(); }

    void threeSelectedRowsTitleTheirProgress() {
        const QStringList sources = WriteSources({"a.jpg", "b.jpg", "c.jpg"});
        ListAndSelect(sources, {0, 1, 2});
        // CheckBox2 makes results go to the _wtm names that Output builds; without it a JPEG
        // result goes over its source.
        Settings()->CheckBox2->setChecked(true);

        QCOMPARE(RunCollectingTitles(), (QStringList{Title(1, 3), Title(2, 3), Title(3, 3)}));
        QVERIFY(f_.dialogs->messages.isEmpty());
        for (const QString& source : sources) QVERIFY(QFileInfo::exists(Output(source)));
        // Batch mode stays on after a completed run, unlike after a style change between files.
        QVERIFY(f_.window->IsBatchMode());
        QVERIFY(!f_.window->IsClearBackground());
        QCOMPARE(f_.window->windowTitle(), Title(3, 3));
        // The view and the working picture hold the last file.
        QCOMPARE(f_.window->SourcePicture(), *marquetta::LoadPicture(sources[2]));
        QCOMPARE(f_.Child<QWidget>("Panel1")->toolTip(), QStringLiteral("c.jpg"));
        const auto* progress = f_.Child<QProgressBar>("ProgressBar1");
        // The progress bar's maximum is the number of selected rows, and it ends full.
        QCOMPARE(progress->value(), 3);
        QCOMPARE(progress->maximum(), 3);
        QVERIFY(!f_.Child<QWidget>("Panel6")->isVisible());
    }

    // "Check JPEG results whole" is offered for results made from the
    // source's own data, kept in the settings file, and changes no result.
    void checkingKeptResultsWholeIsKeptAndChangesNoResult() {
        const QStringList sources = WriteSources({"kept.jpg"});
        ListAndSelect(sources, {0});
        Settings()->CheckBox2->setChecked(true);
        // CheckBox5 follows ComboBox2: it is disabled at index 0 and enabled at index 2.
        Settings()->ComboBox2->setCurrentIndex(0);
        QVERIFY(!Settings()->CheckBox5->isEnabled());
        Settings()->ComboBox2->setCurrentIndex(2);
        QVERIFY(Settings()->CheckBox5->isEnabled());
        QVERIFY(!Settings()->CheckBox5->isChecked());
        QCOMPARE(RunCollectingTitles(), QStringList{Title(1, 1)});
        const QByteArray unchecked = testutils::readAll(Output(sources[0]));
        QVERIFY(!unchecked.isEmpty());
        QVERIFY(QFile::remove(Output(sources[0])));

        // The click alone must write "1" under [Options] VerifyJpegResults, with no run or dialog
        // needed to store it.
        Settings()->CheckBox5->click();
        const marquetta::IniFile ini(f_.window->SettingsFileName());
        QCOMPARE(ini.ReadString(QStringLiteral("Options"), QStringLiteral("VerifyJpegResults"), {}),
                 QStringLiteral("1"));
        List()->topLevelItem(0)->setSelected(true);
        Start();
        QVERIFY(f_.dialogs->messages.isEmpty());
        // The run with the check on must write the same bytes as the run without it.
        QCOMPARE(testutils::readAll(Output(sources[0])), unchecked);

        // The next start reads the choice back; the settings file outlives
        // this test: leave it unchecked and re-encoding.
        f_.Close();
        QVERIFY(f_.Open());
        QVERIFY(Settings()->CheckBox5->isChecked());
        Settings()->CheckBox5->click();
        // The file is left as the next test expects it: check off and ComboBox2 back at index 0.
        Settings()->ComboBox2->setCurrentIndex(0);
        QCOMPARE(ini.ReadString(QStringLiteral("Options"), QStringLiteral("VerifyJpegResults"), {}),
                 QStringLiteral("0"));
    }

    void unselectedRowsAreSkippedAndNotCounted() {
        const QStringList sources =
            WriteSources({"r0.jpg", "r1.jpg", "r2.jpg", "r3.jpg", "r4.jpg"});
        // Of five rows only 0, 2 and 4 are selected. The titles count 3, and the loop expects
        // results for even rows only.
        ListAndSelect(sources, {0, 2, 4});
        Settings()->CheckBox2->setChecked(true);

        QCOMPARE(RunCollectingTitles(), (QStringList{Title(1, 3), Title(2, 3), Title(3, 3)}));
        for (int i = 0; i < 5; ++i) QCOMPARE(QFileInfo::exists(Output(sources[i])), i % 2 == 0);
    }

    void nothingToProcessWarns_data() {
        QTest::addColumn<bool>("withRows");
        QTest::newRow("empty list") << false;
        QTest::newRow("rows, none selected") << true;
    }

    void nothingToProcessWarns() {
        QFETCH(bool, withRows);
        // Without rows the list stays empty; with rows, two are listed and none is selected.
        if (withRows) ListAndSelect(WriteSources({"x.jpg", "y.jpg"}), {});
        const QStringList before = FilesInSandbox();
        const QString title = f_.window->windowTitle();
        // Counts Rendered signals; zero shows that the warning comes before any file is rendered.
        const auto renders = f_.RenderSpy();

        Start();
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages[0].kind, marquetta::MessageKind::Warning);
        QCOMPARE(f_.dialogs->messages[0].text, kNothingSelected);
        QCOMPARE(FilesInSandbox(), before);
        QCOMPARE(f_.window->windowTitle(), title);
        // The warning ends the start before batch mode is entered.
        QVERIFY(!f_.window->IsBatchMode());
        QCOMPARE(renders->count(), 0);
    }

    // Names in braces that are no variable are asked about once, before
    // anything is written: Cancel (or Esc) leaves every file as it was.
    void theUnknownVariablesWarningCanCancelTheRun_data() {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void theUnknownVariablesWarningCanCancelTheRun() {
        QFETCH(bool, goOn);
        const QStringList sources = WriteSources({"u0.jpg", "u1.jpg"});
        ListAndSelect(sources, {0, 1});
        Settings()->CheckBox2->setChecked(true);
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("{colour} {file}"));
        f_.window->findChild<QCheckBox*>(QStringLiteral("ExpandVariables"))->setChecked(true);
        const QStringList before = FilesInSandbox();
        // The scripted answer settles the one confirmation. False must leave the folder as it was
        // and keep batch mode off.
        f_.dialogs->confirmAnswers << goOn;

        Start();
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages[0].kind, marquetta::MessageKind::Warning);
        QVERIFY(f_.dialogs->messages[0].text.contains(QStringLiteral("{colour}")));
        QCOMPARE(f_.dialogs->unexpected, 0);
        for (const QString& source : sources) QCOMPARE(QFileInfo::exists(Output(source)), goOn);
        if (!goOn) {
            QCOMPARE(FilesInSandbox(), before);
            QVERIFY(!f_.window->IsBatchMode());
        }
    }

    void aFileGoneAfterListingEndsTheRunThere() {
        const QStringList sources = WriteSources({"one.jpg", "two.jpg", "three.jpg"});
        ListAndSelect(sources, {0, 1, 2});
        Settings()->CheckBox2->setChecked(true);
        // The row still names the removed file. The run must fail there, keep the first result and
        // not go on to the third row.
        QVERIFY(QFile::remove(sources[1]));

        // A title is written once a file is done, so only the first file gets one.
        QCOMPARE(RunCollectingTitles(), QStringList{Title(1, 3)});
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages[0].kind, marquetta::MessageKind::Error);
        QVERIFY(f_.dialogs->messages[0].text.contains(QStringLiteral("two.jpg")));
        QVERIFY(QFileInfo::exists(Output(sources[0])));
        QVERIFY(!QFileInfo::exists(Output(sources[1])));
        QVERIFY(!QFileInfo::exists(Output(sources[2])));
        QVERIFY(f_.window->IsBatchMode());
        // The run is over: the commands are back.
        QVERIFY(f_.Child<QToolButton>("SpeedButton8")->isEnabled());
        QVERIFY(f_.Child<QToolButton>("SpeedButton3")->isEnabled());
    }

    // A render that fails is a failure of that file, never a result without
    // its fill: the texture that has gone ends the run there.
    void aTextureGoneBetweenFilesEndsTheRunThere() {
        const QStringList sources = WriteSources({"one.jpg", "two.jpg", "three.jpg"});
        ListAndSelect(sources, {0, 1, 2});
        Settings()->CheckBox2->setChecked(true);
        // An 8 by 8 BMP serves as the texture. CheckBox3 is clicked and the texture file set, so
        // each render reads the texture; removing it after the first render makes the second file
        // fail.
        const QString texture = WriteSource(QStringLiteral("texture.bmp"), QSize(8, 8));
        f_.Child<QCheckBox>("CheckBox3")->click();
        f_.window->SetTextureFileName(texture);
        BetweenFirstAndSecondFile([texture] { QVERIFY(QFile::remove(texture)); });

        QCOMPARE(RunCollectingTitles(), QStringList{Title(1, 3)});
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages[0].kind, marquetta::MessageKind::Error);
        const QString message = f_.dialogs->messages[0].text;
        QVERIFY2(message.contains(QStringLiteral("two.jpg")) && message.contains(texture),
                 qPrintable(message));
        QVERIFY(QFileInfo::exists(Output(sources[0])));
        QVERIFY(!QFileInfo::exists(Output(sources[1])));
        QVERIFY(!QFileInfo::exists(Output(sources[2])));
    }

    void aFailingJpegWriteEndsTheRun() {
        const QStringList sources = WriteSources({"a.jpg", "b.jpg"});
        ListAndSelect(sources, {0, 1});
        Settings()->CheckBox2->setChecked(true);
        // A folder named a_wtm.jpg blocks the first JPEG result. The run ends before any title and
        // never writes the second file.
        QVERIFY(QDir(files_->path()).mkdir(QStringLiteral("a_wtm.jpg")));
        const QString title = f_.window->windowTitle();

        QCOMPARE(RunCollectingTitles(), QStringList{});
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages[0].kind, marquetta::MessageKind::Error);
        QVERIFY(!QFileInfo::exists(Output(sources[1])));
        QCOMPARE(f_.window->windowTitle(), title);
    }

    void aFailingPngWriteIsShownAndTheRunGoesOn() {
        const QStringList sources = WriteSources({"a.jpg", "b.jpg"});
        ListAndSelect(sources, {0, 1});
        Settings()->ComboBox1->setCurrentIndex(3);
        // A folder named a.png blocks the first PNG result. Unlike a failed JPEG write, the run
        // goes on: both titles appear, one error has a detail, and b.png is written.
        QVERIFY(QDir(files_->path()).mkdir(QStringLiteral("a.png")));

        QCOMPARE(RunCollectingTitles(), (QStringList{Title(1, 2), Title(2, 2)}));
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages[0].kind, marquetta::MessageKind::Error);
        QCOMPARE(f_.dialogs->messages[0].text, QStringLiteral("Error write to PNG format."));
        QVERIFY(!f_.dialogs->messages[0].detail.isEmpty());
        QVERIFY(QFileInfo(files_->path(QStringLiteral("b.png"))).isFile());
    }

    // Without backup a.jpg, a.JPG's sibling a.jpeg and a.bmp all write a.jpg:
    // only the first row is stamped, the others are named once before the
    // run and skipped, so no stamped picture is overwritten by another.
    void rowsThatWouldOverwriteAnEarlierResultAreSkipped() {
        // With format 0 and no backup, a.jpeg and a.bmp would both write a.jpg. Both are skipped,
        // so only two renders occur while titles still count all four rows.
        const QStringList sources = WriteSources({"a.jpg", "b.jpg", "a.jpeg", "a.bmp"});
        ListAndSelect(sources, {0, 1, 2, 3});
        const QByteArray jpeg = testutils::readAll(sources[2]);
        const QByteArray bmp = testutils::readAll(sources[3]);
        const QImage first = *marquetta::LoadPicture(sources[0]);
        const auto renders = f_.RenderSpy();

        QCOMPARE(RunCollectingTitles(), (QStringList{Title(1, 4), Title(2, 4)}));
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages[0].kind, marquetta::MessageKind::Warning);
        QVERIFY(f_.dialogs->messages[0].text.startsWith(QStringLiteral("2 selected picture(s)")));
        QVERIFY(f_.dialogs->messages[0].detail.contains(QStringLiteral("a.jpeg")));
        QVERIFY(f_.dialogs->messages[0].detail.contains(QStringLiteral("a.bmp")));
        QCOMPARE(renders->count(), 2);
        // The skipped sources are untouched and a.jpg holds its own stamp.
        QCOMPARE(testutils::readAll(sources[2]), jpeg);
        QCOMPARE(testutils::readAll(sources[3]), bmp);
        // a.jpg was overwritten by its own stamp, so it keeps its size but no longer holds the
        // same pixels.
        QCOMPARE(marquetta::LoadPicture(sources[0])->size(), first.size());
        QVERIFY(*marquetta::LoadPicture(sources[0]) != first);
    }

    // The next row's picture is decoded while this one is written; a row
    // whose file changed after that decode is read again, so b2.jpg is
    // stamped from what it holds when its turn comes.
    void aFileChangedAfterItsDecodeAheadIsReadAgain() {
        const QStringList sources = WriteSources({"b1.jpg", "b2.jpg"});
        ListAndSelect(sources, {0, 1});
        Settings()->CheckBox2->setChecked(true);
        // Rewrites b2.jpg at 90 by 70 between files. WriteSource's counter also gives it new
        // colours, so a stale decode would show in size and bytes.
        BetweenFirstAndSecondFile([this] { WriteSource(QStringLiteral("b2.jpg"), QSize(90, 70)); });

        QCOMPARE(RunCollectingTitles(), (QStringList{Title(1, 2), Title(2, 2)}));
        QVERIFY(f_.dialogs->messages.isEmpty());
        QCOMPARE(f_.window->SourcePicture(), *marquetta::LoadPicture(sources[1]));
        QCOMPARE(f_.window->SourcePicture().size(), QSize(90, 70));
        // Format 0 with backup true matches the window's settings in this test, so the bytes must
        // equal a fresh pipeline run on the rewritten file.
        QCOMPARE(testutils::readAll(files_->path(QStringLiteral("b2_wtm.jpg"))),
                 PipelineResult(sources[1], QStringLiteral("Batch"), 0, true,
                                f_.window->CurrentPlacement()));
    }

    // A row deselected between files is skipped even though its picture was
    // decoded ahead; the row after it is stamped from its own file.
    void aRowDeselectedAfterItsDecodeAheadIsSkipped() {
        const QStringList sources = WriteSources({"d1.jpg", "d2.jpg", "d3.jpg"});
        ListAndSelect(sources, {0, 1, 2});
        Settings()->CheckBox2->setChecked(true);
        BetweenFirstAndSecondFile([this] { List()->topLevelItem(1)->setSelected(false); });

        // The second title reads "2 of 2", so the total follows the selection as it stands when
        // each title is written.
        QCOMPARE(RunCollectingTitles(), (QStringList{Title(1, 3), Title(2, 2)}));
        QVERIFY(!QFileInfo::exists(Output(sources[1])));
        QCOMPARE(f_.window->SourcePicture(), *marquetta::LoadPicture(sources[2]));
        QCOMPARE(testutils::readAll(Output(sources[2])),
                 PipelineResult(sources[2], QStringLiteral("Batch"), 0, true,
                                f_.window->CurrentPlacement()));
    }

    // A damaged source is never replaced by a stamped copy of its grey
    // decode: the run ends there with the message. Under a new name it is
    // stamped after a warning and the run goes on.
    void aDamagedSourceIsStampedOnlyUnderANewName_data() {
        QTest::addColumn<bool>("backup");
        QTest::newRow("result over the source") << false;
        QTest::newRow("result under a new name") << true;
    }
    void aDamagedSourceIsStampedOnlyUnderANewName() {
        QFETCH(bool, backup);
        // The source is written at 320 by 240 and then cut to half its bytes.
        const QString cut = WriteSource(QStringLiteral("cut.jpg"), QSize(320, 240));
        const QString good = WriteSource(QStringLiteral("good.jpg"));
        QByteArray bytes = testutils::readAll(cut);
        bytes.truncate(bytes.size() / 2);
        QVERIFY(!files_->write(QStringLiteral("cut.jpg"), bytes).isEmpty());
        ListAndSelect({cut, good}, {0, 1});
        Settings()->CheckBox2->setChecked(backup);

        const QStringList titles = RunCollectingTitles();
        // In both cases the damaged source keeps its bytes.
        QCOMPARE(testutils::readAll(cut), bytes);
        QCOMPARE(f_.dialogs->messages.size(), 1);
        const auto& message = f_.dialogs->messages[0];
        QVERIFY2(message.text.contains(QStringLiteral("\"%1\" is damaged").arg(cut)),
                 qPrintable(message.text));
        if (backup) {
            QCOMPARE(message.kind, marquetta::MessageKind::Warning);
            QCOMPARE(titles, (QStringList{Title(1, 2), Title(2, 2)}));
            QVERIFY(QFileInfo::exists(Output(cut)));
        } else {
            QCOMPARE(message.kind, marquetta::MessageKind::Error);
            // Over the source, the run ends with an error before any title, so good.jpg is not
            // processed either.
            QCOMPARE(titles, QStringList());
        }
    }

    // As the rows show, formats 0 and 1 write .jpg, 2 writes .bmp, 3 .png, 4 PDF, 5 and 6 .webp,
    // and 7 .avif. Backup adds _wtm, and sourceKept tells whether the source's bytes must survive.
    void outputNames_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<bool>("sourceKept");
        QTest::newRow("jpg, backup")
            << "beach.jpg" << 0 << true << QStringList{"beach_wtm.jpg"} << true;
        QTest::newRow("jpeg writes .jpg")
            << "beach.jpg" << 1 << true << QStringList{"beach_wtm.jpg"} << true;
        // JPEG over a JPEG source adds no file and changes the source itself.
        QTest::newRow("jpg over the source") << "beach.jpg" << 0 << false << QStringList{} << false;
        QTest::newRow("bmp, backup")
            << "beach.jpg" << 2 << true << QStringList{"beach_wtm.bmp"} << true;
        QTest::newRow("png") << "beach.jpg" << 3 << false << QStringList{"beach.png"} << true;
        // PDF with backup also leaves a _wtm JPEG beside the PDF.
        QTest::newRow("pdf, backup")
            << "beach.jpg" << 4 << true << QStringList{"beach_wtm.jpg", "beach_wtm.pdf"} << true;
        QTest::newRow("pdf keeps a jpg source")
            << "beach.jpg" << 4 << false << QStringList{"beach.pdf"} << true;
        // A source already ending in _wtm gets a second suffix rather than being taken for a
        // result.
        QTest::newRow("a result again")
            << "beach_wtm.jpg" << 0 << true << QStringList{"beach_wtm_wtm.jpg"} << true;
        QTest::newRow("bmp source as jpg")
            << "scan.bmp" << 0 << false << QStringList{"scan.jpg"} << true;
        QTest::newRow("jpeg source, backup")
            << "photo.jpeg" << 0 << true << QStringList{"photo_wtm.jpg"} << true;
        QTest::newRow("webp") << "beach.jpg" << 5 << false << QStringList{"beach.webp"} << true;
        QTest::newRow("webp lossless, backup")
            << "beach.jpg" << 6 << true << QStringList{"beach_wtm.webp"} << true;
        QTest::newRow("avif") << "beach.jpg" << 7 << false << QStringList{"beach.avif"} << true;
    }

    void outputNames() {
        QFETCH(QString, source);
        QFETCH(int, format);
        QFETCH(bool, backup);
        QFETCH(QStringList, written);
        QFETCH(bool, sourceKept);
        const QString path = WriteSource(source);
        const QByteArray original = testutils::readAll(path);
        const QStringList before = FilesInSandbox();
        ListAndSelect({path}, {0});
        Settings()->ComboBox1->setCurrentIndex(format);
        Settings()->CheckBox2->setChecked(backup);

        QCOMPARE(RunCollectingTitles(), QStringList{Title(1, 1)});
        QVERIFY(f_.dialogs->messages.isEmpty());
        QStringList added = FilesInSandbox();
        // added keeps the listing's order, so the comparison also checks the order of files when
        // there are two.
        for (const QString& file : before) added.removeAll(file);
        QCOMPARE(added, written);
        QCOMPARE(testutils::readAll(path) == original, sourceKept);
        for (const QString& file : written) {
            // Each PDF must begin with this header.
            if (file.endsWith(QLatin1String(".pdf")))
                QVERIFY(testutils::readAll(files_->path(file)).startsWith("%PDF-1.2"));
        }
    }

    void theResultIsWhatTheCorePipelineWrites_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("quality");
        QTest::newRow("jpg") << 0 << 90;
        QTest::newRow("bmp") << 2 << 90;
        QTest::newRow("png") << 3 << 90;
        // The dialog's quality reaches the formats that take one.
        QTest::newRow("webp at 30") << 5 << 30;
        QTest::newRow("webp lossless") << 6 << 90;
        QTest::newRow("avif at 60") << 7 << 60;
    }

    void theResultIsWhatTheCorePipelineWrites() {
        QFETCH(int, format);
        QFETCH(int, quality);
        // Two sources, one JPEG and one BMP; only the second, the BMP, is compared with the
        // pipeline.
        const QStringList sources = WriteSources({"p.jpg", "q.bmp"});
        ListAndSelect(sources, {0, 1});
        Settings()->ComboBox1->setCurrentIndex(format);
        Settings()->SpinBox1->setValue(quality);
        Settings()->CheckBox2->setChecked(true);
        // A non-default angle and offset make the comparison fail if the pipeline and the window
        // took them from different controls.
        f_.Spin("SpinEdit6")->SetValue(30);
        f_.Spin("SpinEdit1")->SetValue(7);
        Start();
        QVERIFY(f_.dialogs->messages.isEmpty());

        // The names are for q.bmp with backup true, matching CheckBox2 above.
        const auto names = marquetta::BatchOutputNames(sources[1], format, true);
        QVERIFY(names.has_value());
        const QByteArray written = testutils::readAll(names->result);
        QVERIFY(!written.isEmpty());
        QCOMPARE(written, PipelineResult(sources[1], QStringLiteral("Batch"), format, true,
                                         f_.window->CurrentPlacement(), quality));
    }

    // With "StampRecord" set in the settings file the window's batch marks
    // its results with the record of the style it drew; without it they
    // carry none (and stay what the core pipeline writes, above).
    void theStampRecordSettingMarksTheResults_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("marked");
        QTest::newRow("key set") << QByteArray("[Options]\nStampRecord=1\n") << true;
        QTest::newRow("key off") << QByteArray("[Options]\nStampRecord=0\n") << false;
    }
    void theStampRecordSettingMarksTheResults() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, marked);
        // The file is rewritten after init opened the window, so the test passes only if the
        // window reads StampRecord when the run happens.
        QVERIFY(!f_.sandbox.write(QStringLiteral("marquetta.ini"), settings).isEmpty());
        const QStringList sources = WriteSources({"r.jpg"});
        ListAndSelect(sources, {0});
        Settings()->CheckBox2->setChecked(true);
        Start();
        QVERIFY(f_.dialogs->messages.isEmpty());
        const std::optional<marquetta::StampRecord> record =
            marquetta::ReadStampRecordOfFile(Output(sources[0]));
        QCOMPARE(record.has_value(), marked);
        if (!marked) return;
        QCOMPARE(record->Version, QStringLiteral(MARQUETTA_VERSION));
        // The hash is built from the window's style and the settings it last drew, which after the
        // run are those of r.jpg.
        QCOMPARE(record->StyleHash,
                 marquetta::StyleHash(f_.window->Style(), f_.window->DrawnSettings(), false, 0));
    }

    void aStyleChangeBetweenFilesAppliesToTheFollowingFiles() {
        const QStringList sources = WriteSources({"s1.jpg", "s2.jpg", "s3.jpg"});
        ListAndSelect(sources, {0, 1, 2});
        Settings()->CheckBox2->setChecked(true);
        // CheckBox1 turns on random placement, whose draws
        // randomPlacementDrawsHorizontalFirstForEachFile traces.
        Settings()->CheckBox1->setChecked(true);
        QList<marquetta::Placement> placements;
        // Only batch-mode renders are recorded. Once the text change ends batch mode, the later
        // files add nothing, which the size check below relies on.
        connect(f_.window.get(), &marquetta::TFrmMain::Rendered, f_.window.get(), [&] {
            if (f_.window->IsBatchMode()) placements << f_.window->CurrentPlacement();
        });
        BetweenFirstAndSecondFile(
            [this] { f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Changed")); });

        QCOMPARE(RunCollectingTitles(), (QStringList{Title(1, 3), Title(2, 3), Title(3, 3)}));
        // The change went through "Apply changes", which ended batch mode and
        // with it the random placement: only the first file drew one.
        QVERIFY(!f_.window->IsBatchMode());
        QCOMPARE(placements.size(), 1);
        const marquetta::Placement first = placements[0];
        const marquetta::Placement rest = f_.window->CurrentPlacement();
        // The later files keep the placement the first file drew; no new draw is made.
        QCOMPARE(rest.Horz, first.Horz);
        QCOMPARE(rest.Vert, first.Vert);
        QCOMPARE(testutils::readAll(Output(sources[0])),
                 PipelineResult(sources[0], QStringLiteral("Batch"), 0, true, first));
        for (int i = 1; i < 3; ++i)
            QCOMPARE(testutils::readAll(Output(sources[i])),
                     PipelineResult(sources[i], QStringLiteral("Changed"), 0, true, rest));
    }

    void randomPlacementDrawsHorizontalFirstForEachFile() {
        f_.Close();
        // The random source is handed over at Open, so the window is reopened to take it. Values
        // are read as horizontal, then vertical, for each file: (0,2), (2,1), (1,0).
        f_.random = std::make_shared<ListedRandom>(QList<int>{0, 2, 2, 1, 1, 0});
        QVERIFY(f_.Open());
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Batch"));
        const QStringList sources = WriteSources({"a.jpg", "b.jpg", "c.jpg"});
        ListAndSelect(sources, {0, 1, 2});
        Settings()->CheckBox1->setChecked(true);
        Settings()->CheckBox2->setChecked(true);
        QList<QPair<int, int>> placements;
        connect(f_.window.get(), &marquetta::TFrmMain::Rendered, f_.window.get(), [&] {
            placements << qMakePair(f_.window->CurrentPlacement().Horz,
                                    f_.window->CurrentPlacement().Vert);
        });
        Start();
        QCOMPARE(placements, (QList<QPair<int, int>>{{0, 2}, {2, 1}, {1, 0}}));
        // The second file's bytes must equal a pipeline render at placement {2, 1}.
        QCOMPARE(testutils::readAll(Output(sources[1])),
                 PipelineResult(sources[1], QStringLiteral("Batch"), 0, true, {2, 1}));
    }

    void stopEndsTheRunAfterTheFileInHand_data() {
        QTest::addColumn<bool>("escapeKey");
        QTest::newRow("Stop button") << false;
        QTest::newRow("Esc key") << true;
    }

    void stopEndsTheRunAfterTheFileInHand() {
        QFETCH(bool, escapeKey);
        const QStringList sources = WriteSources({"a.jpg", "b.jpg", "c.jpg"});
        ListAndSelect(sources, {0, 1, 2});
        Settings()->CheckBox2->setChecked(true);
        // Records the state during the run, since the controls are back to normal once it ends.
        struct {
            bool stopShown = false, listLocked = false, startLocked = false, fileWritten = false;
        } during;
        BetweenFirstAndSecondFile([&, this] {
            auto* stop = f_.Child<QToolButton>("SpeedButton9");
            during.stopShown = stop->isVisible() && stop->isEnabled();
            during.listLocked = !f_.Child<QToolButton>("SpeedButton1")->isEnabled() &&
                                !f_.Child<QToolButton>("SpeedButton3")->isEnabled() &&
                                !f_.Child<QToolButton>("SpeedButton4")->isEnabled() &&
                                !f_.Child<QAction>("Deletefile1")->isEnabled();
            during.startLocked = !f_.Child<QToolButton>("SpeedButton8")->isEnabled();
            during.fileWritten = QFileInfo::exists(Output(sources[0]));
            // Esc must act just like the Stop button.
            if (escapeKey)
                QTest::keyClick(f_.window.get(), Qt::Key_Escape);
            else
                stop->click();
        });

        // Only the file in hand when the stop came is finished; a stop shows no message.
        QCOMPARE(RunCollectingTitles(), QStringList{Title(1, 3)});
        QVERIFY(during.stopShown);
        QVERIFY(during.listLocked);
        QVERIFY(during.startLocked);
        QVERIFY(during.fileWritten);
        QVERIFY(!QFileInfo::exists(Output(sources[1])));
        QVERIFY(f_.dialogs->messages.isEmpty());
        QVERIFY(!f_.Child<QWidget>("SpeedButton9")->isVisible());
        QVERIFY(f_.Child<QToolButton>("SpeedButton3")->isEnabled());

        // A later run starts afresh (from another title, so that every one of
        // its titles is a change).
        f_.window->setWindowTitle(QStringLiteral("Marquetta"));
        // The later run must count from 1 again with all three rows.
        QCOMPARE(RunCollectingTitles(), (QStringList{Title(1, 3), Title(2, 3), Title(3, 3)}));
    }

    void closingTheWindowDuringARunClosesAfterTheFileInHand() {
        const QStringList sources = WriteSources({"a.jpg", "b.jpg"});
        ListAndSelect(sources, {0, 1});
        Settings()->CheckBox2->setChecked(true);
        bool stillOpen = false;
        BetweenFirstAndSecondFile([&, this] {
            // close is requested mid-run. The window must still be visible right after the call,
            // and hide only once the file in hand is written.
            f_.window->close();
            stillOpen = f_.window->isVisible();
        });
        Start();
        QVERIFY(stillOpen);
        QVERIFY(!f_.window->isVisible());
        QVERIFY(QFileInfo::exists(Output(sources[0])));
        QVERIFY(!QFileInfo::exists(Output(sources[1])));
    }
};

QTEST_MAIN(BatchRunTest)
#include "test_batch_run.moc"
