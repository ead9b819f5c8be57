/*
 * Checks that kept settings survive a restart by driving the main window through
 * MainWindowFixture, closing the window so it writes the INI file in the fixture's sandbox, then
 * reopening through the fixture or building an unshown TFrmMain from that same file. Each test
 * gets a fresh fixture from init, so nothing carries over between tests. Cleanup fails any test
 * that raised an unexpected dialog or a message. Some tests write the INI file by hand before
 * opening, and compare against a window built with no file at all.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>

#include "core/settings/ini_file.h"
#include "gui/app/string_grid.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

using marquetta::IniContent;
using marquetta::TStringGrid;

// What the window keeps beside its controls: the font, the placement cell,
// the render quality and smoothing, the texture, the batch settings dialog's
// choices and the window's size and place, each back after a restart.
class KeptSettingsTest : public QObject {
    Q_OBJECT

  private:
    // Held by pointer so that init builds a new fixture for every test and cleanup destroys it,
    // window included, before the next one starts.
    std::unique_ptr<MainWindowFixture> f_;

    QString SettingsFile() const { return f_->sandbox.path(QStringLiteral("marquetta.ini")); }
    QString Value(const char* key) const {
        return IniContent::FromFile(SettingsFile())
            .ReadString(QStringLiteral("Options"), QLatin1String(key), QStringLiteral("<none>"));
    }
    // An empty result from the sandbox's write fails the check, since the test would then run
    // without the file it means to give.
    void WriteSettings(const QByteArray& bytes) {
        QVERIFY(!f_->sandbox.write(QStringLiteral("marquetta.ini"), bytes).isEmpty());
    }
    // The window's own close must be accepted first, because that is what writes the settings
    // file; Open then builds a new window that reads it back.
    void Restart() {
        QVERIFY(f_->window->close());
        f_->Close();
        QVERIFY(f_->Open());
    }
    // A window made from the settings file but not shown: what the settings
    // pass gave, before the fixture picks its test font.
    std::unique_ptr<marquetta::TFrmMain> Unshown() const {
        // Shares the fixture's dialogs and random source, so two windows built this way differ
        // only by the settings file they read.
        return std::make_unique<marquetta::TFrmMain>(
            marquetta::FrmMainEnvironment{f_->dialogs, SettingsFile(), f_->random});
    }
    marquetta::TForm1* BatchDialog() const {
        // Looked up anew on each call, because Restart replaces the window and with it the dialog.
        return f_->window->findChild<marquetta::PicturesPage*>()->BatchSettings();
    }
    QCheckBox* TextureFill() const { return f_->Child<QCheckBox>("CheckBox3"); }
    QPushButton* LoadTexture() const { return f_->Child<QPushButton>("Button4"); }
    QString TexturePicture() const {
        // A single solid colour, so a later check can look for exactly that colour in the canvas.
        // An empty path reports that the save failed.
        QImage texture(16, 16, QImage::Format_RGB32);
        texture.fill(qRgb(200, 30, 40));
        const QString file = f_->sandbox.path(QStringLiteral("texture.png"));
        return texture.save(file) ? file : QString();
    }

  private Q_SLOTS:
    void init() { f_ = std::make_unique<MainWindowFixture>(); }
    // Checked before the reset, while the fixture and its dialog record still exist.
    void cleanup() {
        QCOMPARE(f_->dialogs->unexpected, 0);
        QVERIFY(f_->dialogs->messages.isEmpty());
        f_.reset();
    }

    void fontComesBack() {
        QVERIFY(f_->Open());
        auto* fonts = f_->Child<QComboBox>("CBXFontNames");
        // If the family is not installed, findText gives -1 and the selection is cleared, which
        // the next check catches.
        fonts->setCurrentIndex(fonts->findText(QStringLiteral("Liberation Serif")));
        QVERIFY(fonts->currentIndex() >= 0);
        QVERIFY(f_->window->close());
        QCOMPARE(Value("FontName"), QStringLiteral("Liberation Serif"));
        f_->Close();
        // The fixture's window is gone by now, so this shows only what reading the written file
        // gives.
        const auto window = Unshown();
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("CBXFontNames"))->currentText(),
                 QStringLiteral("Liberation Serif"));
    }

    // A kept font that is no longer installed leaves the start choice.
    void fontNoLongerInstalledLeavesTheStartChoice() {
        WriteSettings("[Options]\nFontName=No Such Family\n");
        // The kept window is built while the file exists; the fresh one is built after removal, so
        // it shows the start choice.
        const auto kept = Unshown();
        QFile::remove(SettingsFile());
        const auto fresh = Unshown();
        const auto fontOf = [](const marquetta::TFrmMain& window) {
            return window.findChild<QComboBox*>(QStringLiteral("CBXFontNames"))->currentText();
        };
        QCOMPARE(fontOf(*kept), fontOf(*fresh));
    }

    void placementQualityAndSmoothingComeBack() {
        QVERIFY(f_->Open());
        auto* grid = f_->Child<TStringGrid>("StringGrid1");
        // With 11-pixel cells, the point 27,5 lies in column 2, row 0, which the next two checks
        // confirm.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(2 * 11 + 5, 0 * 11 + 5));
        f_->Child<QAction>("MIRenderQualityLow")->trigger();
        f_->Child<QAction>("MIRenderSmoothNone")->trigger();
        QCOMPARE(f_->window->CurrentPlacement().Horz, 2);
        QCOMPARE(f_->window->CurrentPlacement().Vert, 0);
        Restart();
        QCOMPARE(f_->window->CurrentPlacement().Horz, 2);
        QCOMPARE(f_->window->CurrentPlacement().Vert, 0);
        // Fetched again because the grid found before the restart belonged to the closed window.
        grid = f_->Child<TStringGrid>("StringGrid1");
        QCOMPARE(grid->Col(), 2);
        QCOMPARE(grid->Row(), 0);
        // The "Low" and "None" menu choices come back as HighSpeed compositing and no smoothing.
        // The menu checks below show that each group marks only the restored item.
        QCOMPARE(f_->window->Style().RenderQuality, marquetta::CompositingQualityHighSpeed);
        QCOMPARE(f_->window->Style().RenderSmoothing, marquetta::SmoothingModeNone);
        QVERIFY(f_->Child<QAction>("MIRenderQualityLow")->isChecked());
        QVERIFY(!f_->Child<QAction>("MIRenderQualityHigh")->isChecked());
        QVERIFY(f_->Child<QAction>("MIRenderSmoothNone")->isChecked());
        QVERIFY(!f_->Child<QAction>("MIRenderSmoothAAS")->isChecked());
    }

    // "Use texture fill" comes back with its texture, and the first canvas
    // is filled with it.
    void textureComesBackAsItWas() {
        const QString texture = TexturePicture();
        QVERIFY(!texture.isEmpty());
        QVERIFY(f_->Open());
        TextureFill()->setChecked(true);
        // The next open-file dialog answers with this path, so the button's click loads the
        // texture.
        f_->dialogs->openAnswers.enqueue({texture});
        LoadTexture()->click();
        QCOMPARE(f_->window->CurrentTextureFileName(), texture);
        Restart();
        QVERIFY(TextureFill()->isChecked());
        QVERIFY(LoadTexture()->isEnabled());
        QCOMPARE(f_->window->CurrentTextureFileName(), texture);
        // The first canvas is painted with the texture's colour, so the texture was loaded at
        // start and not merely named.
        QVERIFY(Colours(f_->window->ViewPicture()).contains(qRgb(200, 30, 40)));
    }

    // The texture file went away between two runs: the box comes back
    // unchecked and the text is filled with its solid colour.
    void missingTextureComesBackUncheckedWithTheSolidFill() {
        const QString texture = TexturePicture();
        QVERIFY(!texture.isEmpty());
        QVERIFY(f_->Open());
        TextureFill()->setChecked(true);
        f_->dialogs->openAnswers.enqueue({texture});
        LoadTexture()->click();
        QVERIFY(f_->window->close());
        f_->Close();
        // Removed between the two runs, so the second start finds the kept name pointing at
        // nothing.
        QVERIFY(QFile::remove(texture));
        QVERIFY(f_->Open());
        QVERIFY(!TextureFill()->isChecked());
        QVERIFY(!LoadTexture()->isEnabled());
        QVERIFY(f_->window->CurrentTextureFileName().isEmpty());
        QVERIFY(Colours(f_->window->ViewPicture()).contains(qRgb(170, 196, 227)));
        QVERIFY(f_->window->close());
        QCOMPARE(Value("CheckBox3"), QStringLiteral("0"));
        QCOMPARE(Value("TextureFile"), QString());
    }

    // A file from before these keys: "Use texture fill" checked, a solid
    // fill, and every other kept value at its start value.
    void oldFileReadsAsBefore() {
        // Holds only the two keys an older file had. Every other value must fall back to its start
        // value.
        WriteSettings("[Options]\nCheckBox3=1\nUDFontSize=40\n");
        QFile::copy(SettingsFile(), f_->sandbox.path(QStringLiteral("old.ini")));
        const auto window = Unshown();
        QFile::remove(SettingsFile());
        const auto fresh = Unshown();
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("CBXFontNames"))->currentText(),
                 fresh->findChild<QComboBox*>(QStringLiteral("CBXFontNames"))->currentText());
        // Placement 1,1, high quality and anti-aliasing are what the window takes when those keys
        // are absent.
        QCOMPARE(window->CurrentPlacement().Horz, 1);
        QCOMPARE(window->CurrentPlacement().Vert, 1);
        QCOMPARE(window->Style().RenderQuality, marquetta::CompositingQualityHighQuality);
        QCOMPARE(window->Style().RenderSmoothing, marquetta::SmoothingModeAntiAlias);
        QVERIFY(window->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isChecked());
        // The load button follows the checked box even with no texture file, and the empty texture
        // name leaves the solid fill.
        QVERIFY(window->findChild<QPushButton*>(QStringLiteral("Button4"))->isEnabled());
        QVERIFY(window->CurrentTextureFileName().isEmpty());
        const auto* dialog = window->findChild<marquetta::PicturesPage*>()->BatchSettings();
        QCOMPARE(dialog->FormatIndex(), 0);
        QVERIFY(!dialog->RandomPlacement());
        QVERIFY(!dialog->MakeBackup());
    }

    void batchDialogChoicesComeBack() {
        QVERIFY(f_->Open());
        BatchDialog()->ComboBox1->setCurrentIndex(3);
        BatchDialog()->CheckBox1->setChecked(true);
        BatchDialog()->CheckBox2->setChecked(true);
        Restart();
        QCOMPARE(BatchDialog()->FormatIndex(), 3);
        QVERIFY(BatchDialog()->RandomPlacement());
        QVERIFY(BatchDialog()->MakeBackup());
        // CheckBox2 is left alone this time, so MakeBackup after the next restart shows that an
        // unchanged choice is still kept.
        BatchDialog()->ComboBox1->setCurrentIndex(1);
        BatchDialog()->CheckBox1->setChecked(false);
        Restart();
        QCOMPARE(BatchDialog()->FormatIndex(), 1);
        QVERIFY(!BatchDialog()->RandomPlacement());
        QVERIFY(BatchDialog()->MakeBackup());
    }

    void geometryComesBack() {
        QVERIFY(f_->Open());
        const QRect available = f_->window->screen()->availableGeometry();
        const QRect outer = f_->window->frameGeometry();
        const QRect inner = f_->window->geometry();
        // A place and size other than the start's, that the screen holds.
        const QRect wanted(available.left() + inner.left() - outer.left(),
                           available.top() + inner.top() - outer.top() + 7, inner.width(),
                           inner.height() - 11);
        f_->window->setGeometry(wanted);
        // Waits because the platform applies a geometry change asynchronously.
        QTRY_COMPARE(f_->window->geometry(), wanted);
        Restart();
        QCOMPARE(f_->window->geometry(), wanted);
        QVERIFY(!f_->window->isMaximized());
    }

    void maximizedComesBack() {
        QVERIFY(f_->Open());
        f_->window->showMaximized();
        QTRY_VERIFY(f_->window->isMaximized());
        Restart();
        // Waits, as the maximized state can arrive from the platform after the window is shown.
        QTRY_VERIFY(f_->window->isMaximized());
    }

    // Kept on a larger screen: the window comes back shrunk onto this one.
    void geometryIsShrunkToASmallerScreen() {
        // Kept at a size and place beyond the screen this test runs on.
        WriteSettings(
            "[Options]\nWindowLeft=1500\nWindowTop=900\nWindowWidth=2400\nWindowHeight=1600\n"
            "WindowMaximized=0\n");
        QVERIFY(f_->Open());
        const QRect available = f_->window->screen()->availableGeometry();
        // Guards the premise: on a screen this large there would be nothing to shrink.
        QVERIFY(available.width() < 2400 && available.height() < 1600);
        QVERIFY2(available.contains(f_->window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(f_->window->frameGeometry().x())
                                .arg(f_->window->frameGeometry().y())
                                .arg(f_->window->frameGeometry().width())
                                .arg(f_->window->frameGeometry().height())));
        QVERIFY(f_->window->width() <= available.width());
        QVERIFY(f_->window->height() <= available.height());
    }
};

// Runs each private slot in turn, with init before it and cleanup after it.
QTEST_MAIN(KeptSettingsTest)
#include "test_kept_settings.moc"
