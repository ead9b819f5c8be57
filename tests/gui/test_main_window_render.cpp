/*
 * Drives the main window through MainWindowFixture and checks that every kind of change reaches
 * the render: spin values, typed keys, menu actions, check boxes and the scripted texture dialog.
 * It also checks that the picture the window shows equals what marquetta::RenderWatermark draws
 * for the same values on the window's source picture. init opens a fresh window and sets the text
 * to "Mark", and cleanup closes it, so each test starts from the designed controls plus that word.
 * Render counts come from the fixture's RenderSpy, taken just before the change under test so that
 * earlier renders are not counted. File dialogs answer from queues on the fixture's dialogs
 * object.
 */
#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <optional>

#include "core/errors.h"
#include "core/settings/render_tags.h"
#include "core/settings/stored_controls.h"
#include "core/watermark/font_list.h"
#include "core/watermark/render_watermark.h"
#include "gui/about/about.h"
#include "main_window_fixture.h"

using marquetta::MakeArgb;

namespace {

// Opaque white as a QRgb, alpha byte first and every channel 255; the untouched source canvas is
// compared against it.
constexpr QRgb kWhite = 0xFFFFFFFFu;

}  // namespace

// The apply funnel: every control renders through it, and what it renders is
// the picture the core draws for the controls' values.
class MainWindowRenderTest : public QObject {
    Q_OBJECT

  private:
    // Holds the window, the sandbox folder and the scripted dialogs; init reopens the window for
    // each test and cleanup closes it.
    MainWindowFixture f_;
    QString initialFont_;

    // setText fires the edit's change handler, so this renders just as typing does; init relies on
    // it to draw "Mark" before each test.
    void SetText(const QString& text) { f_.Child<QLineEdit>("EdtString")->setText(text); }

    // Clicks the apply button, the funnel every control renders through;
    // batchModeDrawsARandomPlacementWhenAsked shows that it also leaves batch mode.
    void Apply() { f_.Child<QPushButton>("BtnApply")->click(); }

    // Fires a menu action by its object name, as choosing the menu item would, including its
    // checked state and its render.
    void Trigger(const char* action) { f_.Child<QAction>(action)->trigger(); }

    // The background colour as SpinEdit2, SpinEdit3 and SpinEdit4 hold it (red, green, blue,
    // opaque), so pixel checks follow whatever the spins were set to rather than a fixed colour.
    QRgb Background() const {
        return qRgb(f_.Spin("SpinEdit2")->Value(), f_.Spin("SpinEdit3")->Value(),
                    f_.Spin("SpinEdit4")->Value());
    }

  private Q_SLOTS:
    // The text "Mark" fixes the ink that later size and colour checks measure; Open must succeed
    // first or there is no window to type into.
    void init() {
        QVERIFY(f_.Open());
        SetText(QStringLiteral("Mark"));
    }

    void cleanup() { f_.Close(); }

    // Checks the designed start state: title, smallest size, grid size, the disabled texture
    // button, the checked render actions and their numbers, centred placement and the settings
    // file inside the sandbox.
    void startsAsDesigned() {
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta 1.2 Free"));
        // The designed smallest size, as far as the screen's free area holds
        // it with the window's frame.
        const QSize frame = f_.window->frameGeometry().size() - f_.window->size();
        // The room left for the client area once the frame is taken off. With a 1024x768 free area
        // and a 10x30 frame the room is 1014x738, so the minimum stays 800x500; with a 700x500
        // area it becomes 690x470.
        const QSize room = f_.window->screen()->availableGeometry().size() - frame;
        QCOMPARE(f_.window->minimumSize(), QSize(800, 500).boundedTo(room));
        QCOMPARE(f_.Child<QWidget>("StringGrid1")->size(), QSize(33, 33));
        QVERIFY(!f_.Child<QPushButton>("Button4")->isEnabled());
        QVERIFY(f_.Child<QAction>("MIRenderQualityHigh")->isChecked());
        QVERIFY(f_.Child<QAction>("MIRenderSmoothAAS")->isChecked());
        // Style holds the numbers the checked actions stand for: High quality gives 2 and the
        // anti-alias smoothing gives 4, as the menu table further down lists.
        QCOMPARE(f_.window->Style().RenderQuality, 2);
        QCOMPARE(f_.window->Style().RenderSmoothing, 4);
        // Placement 1,1 is the start; a right click near the grid's far corner turns it into 2,2.
        QCOMPARE(f_.window->CurrentPlacement().Horz, 1);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 1);
        QVERIFY(!f_.window->IsBatchMode());
        QCOMPARE(f_.window->SettingsFileName(), f_.sandbox.path(QStringLiteral("marquetta.ini")));
    }

    // The click blocks in the modal dialog's own event loop, so the zero-delay timer fires while
    // the dialog is up. It records whether the active modal widget is the about form, then closes
    // the dialog so that click returns; without the close the test would wait forever.
    void aboutButtonShowsTheAboutWindowModally() {
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            QWidget* modal = QApplication::activeModalWidget();
            shown = qobject_cast<marquetta::TForm34*>(modal) != nullptr;
            if (modal) modal->close();
        });
        f_.Child<QToolButton>("SpeedButton6")->click();
        QVERIFY(shown);
        QCOMPARE(f_.Child<QToolButton>("SpeedButton6")->toolTip(),
                 QStringLiteral("About ... (F1)"));
    }

    void storedControlsAreNamedForTheSettingsFile() {
        const QStringList expected{"UDBorderAlpha", "UDBorderRed", "UDBorderGreen", "UDBorderBlue",
                                   "UDInnerAlpha",  "UDInnerRed",  "UDInnerGreen",  "UDInnerBlue",
                                   "EdtString",     "UDFontSize",  "UDBorderSize",  "SpinEdit6",
                                   "SpinEdit2",     "SpinEdit3",   "SpinEdit4",     "CheckBox1",
                                   "SpinEdit1",     "SpinEdit5",   "CheckBox2",     "CheckBox3"};
        QStringList names;
        // The order matters, not just the set: it is compared as a list, and the settings tests
        // rely on this order when writing keys.
        for (const QWidget* control : f_.window->StoredControls()) names << control->objectName();
        QCOMPARE(names, expected);
    }

    // Every stored control is built from its row of the settings table
    // (whose designed values the core tests check; the settings tests compare
    // every start value of a window without a settings file).
    void storedControlsFollowTheSettingsTable_data() {
        // Each row is named by the control's key and carries its Id, which serves as the index
        // both into the settings table and into the window's own stored control list.
        QTest::addColumn<int>("row");
        for (const marquetta::StoredControl& control : marquetta::StoredControls())
            QTest::newRow(qPrintable(control.KeyName())) << static_cast<int>(control.Id);
    }
    void storedControlsFollowTheSettingsTable() {
        QFETCH(int, row);
        const marquetta::StoredControl& control = marquetta::StoredControls()[row];
        // QList::value gives nullptr for an index past the end, so a short window list fails at
        // the QVERIFY instead of crashing.
        QWidget* widget = f_.window->StoredControls().value(row);
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), control.KeyName());
        // Each kind of control is checked against the fields that apply to it: spin edits against
        // their range, step and start value, check boxes against a start value read as nonzero.
        switch (control.ControlKind) {
            case marquetta::StoredControl::Kind::SpinEdit: {
                const auto* spin = qobject_cast<const marquetta::TSpinEdit*>(widget);
                QVERIFY(spin);
                QCOMPARE(spin->MinValue(), control.Minimum);
                QCOMPARE(spin->MaxValue(), control.Maximum);
                QCOMPARE(spin->Increment(), control.Increment);
                QCOMPARE(spin->Value(), control.StartValue);
                break;
            }
            case marquetta::StoredControl::Kind::CheckBox: {
                const auto* box = qobject_cast<const QCheckBox*>(widget);
                QVERIFY(box);
                QCOMPARE(box->isChecked(), control.StartValue != 0);
                break;
            }
            case marquetta::StoredControl::Kind::EditField:
                // Its start text is checked where no test has typed into it.
                QVERIFY(qobject_cast<const QLineEdit*>(widget));
                break;
        }
    }

    // The list has "Default" plus installed families, sorted, without "Sans Serif", and it needs
    // DejaVu Sans installed on the machine that runs the test.
    void fontListHoldsInstalledFamiliesAndDefault() {
        const QStringList names = marquetta::InstalledFontNames();
        QVERIFY(names.contains(QStringLiteral("Default")));
        QVERIFY(names.contains(QStringLiteral("DejaVu Sans")));
        QVERIFY(!names.contains(QStringLiteral("Sans Serif")));
        // Strictly ascending ignoring case, so a pair that differs only in case fails as well:
        // "arial" after "Arial" compares equal and is rejected.
        for (qsizetype i = 1; i < names.size(); ++i)
            QVERIFY2(names[i - 1].compare(names[i], Qt::CaseInsensitive) < 0, qPrintable(names[i]));
        // "Default" is the one entry that need not be a family the font database knows.
        for (const QString& name : names)
            QVERIFY2(name == QStringLiteral("Default") || QFontDatabase::hasFamily(name),
                     qPrintable(name));
    }

    // Builds a window directly with an empty settings file name and a random source seeded with 1,
    // then checks the font box. It expects Arial when that family is installed, otherwise whatever
    // family the font matcher resolves Arial to.
    void startSelectsArialOrTheFamilyDrawnInItsPlace() {
        f_.Close();
        f_.window = std::make_unique<marquetta::TFrmMain>(marquetta::FrmMainEnvironment{
            f_.dialogs, QString(), std::make_shared<marquetta::SeededRandom>(1)});
        const QString selected = f_.Child<QComboBox>("CBXFontNames")->currentText();
        const QString arial = QStringLiteral("Arial");
        const QString expected =
            QFontDatabase::hasFamily(arial) ? arial : QFontInfo(QFont(arial)).family();
        QVERIFY(QFontDatabase::hasFamily(expected));
        QCOMPARE(selected, expected);
    }

    void blankCanvasHasTheScrollBoxClientSize() {
        // The canvas takes the scroll area's largest viewport size, the client area with no scroll
        // bars.
        const QSize client = f_.Child<QScrollArea>("ScrollBox1")->maximumViewportSize();
        QCOMPARE(f_.window->ViewPicture().size(), client);
        QCOMPARE(f_.window->SourcePicture().size(), client);
        QCOMPARE(f_.window->SourcePicture().format(), QImage::Format_RGB32);
        QVERIFY(f_.window->IsClearBackground());
        // The source canvas stays white even though init drew "Mark": the watermark goes only into
        // the view picture.
        QCOMPARE(testutils::countPixelsNot(f_.window->SourcePicture(), kWhite), 0);
    }

    // With the text empty, nothing is drawn, so every view pixel is the background colour, and
    // Style stores that colour with alpha 255.
    void blankCanvasIsTheOpaqueBackgroundColour() {
        SetText(QString());
        f_.Spin("SpinEdit2")->SetValue(10);
        f_.Spin("SpinEdit3")->SetValue(20);
        f_.Spin("SpinEdit4")->SetValue(30);
        QCOMPARE(testutils::countPixelsNot(f_.window->ViewPicture(), qRgb(10, 20, 30)), 0);
        QCOMPARE(f_.window->Style().BackgroundColor, MakeArgb(255, 10, 20, 30));
    }

    // processEvents lets the resize be laid out before the clear action runs, so the new canvas
    // takes the grown client size and the clear costs exactly one render.
    void clearPaintboxFollowsTheWindowSize() {
        f_.window->resize(f_.window->size() + QSize(120, 80));
        QApplication::processEvents();
        const auto renders = f_.RenderSpy();
        Trigger("Clearpaintbox1");
        QCOMPARE(renders->count(), 1);
        const QSize client = f_.Child<QScrollArea>("ScrollBox1")->maximumViewportSize();
        QCOMPARE(f_.window->ViewPicture().size(), client);
        QCOMPARE(testutils::countPixelsNot(f_.window->SourcePicture(), kWhite), 0);
    }

    // Every spin that feeds the style or the render settings; each one must render once per real
    // change.
    void eachStyleControlRendersOncePerChange_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"UDFontSize", "UDBorderSize", "SpinEdit6", "UDBorderAlpha", "UDBorderRed",
              "UDBorderGreen", "UDBorderBlue", "UDInnerAlpha", "UDInnerRed", "UDInnerGreen",
              "UDInnerBlue", "SpinEdit2", "SpinEdit3", "SpinEdit4", "SpinEdit1", "SpinEdit5"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void eachStyleControlRendersOncePerChange() {
        QFETCH(QString, name);
        marquetta::TSpinEdit* spin = f_.Spin(qPrintable(name));
        const auto renders = f_.RenderSpy();
        // Going to 10, or to 11 when the value is already 10, guarantees a real change from any
        // start value; setting the same value again must not render.
        spin->SetValue(spin->Value() == 10 ? 11 : 10);
        QCOMPARE(renders->count(), 1);
        spin->SetValue(spin->Value());
        QCOMPARE(renders->count(), 1);
        spin->setFocus();
        // One step down by the key is one more change and one more render, taking the count to 2.
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(renders->count(), 2);
    }

    // setText left the cursor after "Mark", so the two typed keys give "Marker" at two renders;
    // choosing a font by index is the third.
    void textAndFontChangesRender() {
        const auto renders = f_.RenderSpy();
        QLineEdit* text = f_.Child<QLineEdit>("EdtString");
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("er"));
        QCOMPARE(renders->count(), 2);
        QCOMPARE(f_.window->Style().WatermarkText, QStringLiteral("Marker"));
        auto* fonts = f_.Child<QComboBox>("CBXFontNames");
        fonts->setCurrentIndex(fonts->findText(QStringLiteral("DejaVu Serif")));
        QCOMPARE(renders->count(), 3);
        QCOMPARE(f_.window->Style().FontName, QStringLiteral("DejaVu Serif"));
    }

    // Every keystroke that changes the value renders once. A value beyond ±360 renders and is then
    // set back to 0 by the change handler, which renders again. For 361 the values go 3, 36, 361
    // and then 0, four renders; 360 stops at three. The minus sign adds one render in the negative
    // rows, so -361 gives five.
    void typedAngleBeyond360BecomesZero_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("renders");
        QTest::addColumn<int>("angle");
        QTest::newRow("400: 4 and 40 render first") << "400" << 4 << 0;
        QTest::newRow("361") << "361" << 4 << 0;
        QTest::newRow("360 stays") << "360" << 3 << 360;
        QTest::newRow("-360 stays") << "-360" << 4 << -360;
        QTest::newRow("-361") << "-361" << 5 << 0;
    }
    void typedAngleBeyond360BecomesZero() {
        QFETCH(QString, typed);
        QFETCH(int, renders);
        QFETCH(int, angle);
        marquetta::TSpinEdit* spin = f_.Spin("SpinEdit6");
        spin->setFocus();
        // Selecting all first makes the typed text replace the old value instead of adding to it.
        spin->selectAll();
        const auto spy = f_.RenderSpy();
        QTest::keyClicks(spin, typed);
        QCOMPARE(spy->count(), renders);
        QCOMPARE(spin->Value(), angle);
    }

    // The render depends only on the values: a second apply and a round trip of the X offset
    // through 37 and back to 0 give the same pixels as the first picture.
    void twoRendersInARowAreIdentical() {
        Apply();
        const QImage first = f_.window->ViewPicture().copy();
        Apply();
        QCOMPARE(f_.window->ViewPicture(), first);
        f_.Spin("SpinEdit1")->SetValue(37);
        f_.Spin("SpinEdit1")->SetValue(0);
        QCOMPARE(f_.window->ViewPicture(), first);
    }

    // The window hands the core exactly its controls' values.
    void windowRendersWhatTheCoreDrawsForItsControls() {
        // Sets every style and placement control to a distinct value, then builds the same style
        // and settings by hand to compare against.
        SetText(QStringLiteral("Stamp it"));
        f_.Spin("UDFontSize")->SetValue(41);
        f_.Spin("UDBorderSize")->SetValue(3);
        f_.Spin("UDBorderAlpha")->SetValue(200);
        f_.Spin("UDBorderRed")->SetValue(10);
        f_.Spin("UDBorderGreen")->SetValue(20);
        f_.Spin("UDBorderBlue")->SetValue(30);
        f_.Spin("UDInnerAlpha")->SetValue(180);
        f_.Spin("UDInnerRed")->SetValue(240);
        f_.Spin("UDInnerGreen")->SetValue(130);
        f_.Spin("UDInnerBlue")->SetValue(20);
        f_.Spin("SpinEdit2")->SetValue(1);
        f_.Spin("SpinEdit3")->SetValue(2);
        f_.Spin("SpinEdit4")->SetValue(3);
        f_.Spin("SpinEdit1")->SetValue(12);
        f_.Spin("SpinEdit5")->SetValue(-7);
        f_.Spin("SpinEdit6")->SetValue(15);
        Trigger("MIRenderQualityMedium");
        Trigger("MIRenderSmoothHigh");

        marquetta::WatermarkStyle style;
        style.WatermarkText = QStringLiteral("Stamp it");
        style.FontName = QStringLiteral("DejaVu Sans");
        style.FontSize = 41.0f;
        style.BorderSize = 3.0f;
        style.BorderColor = MakeArgb(200, 10, 20, 30);
        style.InnerColor = MakeArgb(180, 240, 130, 20);
        // Medium quality maps to the assume-linear compositing value and High smoothing to the
        // high-quality smoothing mode, matching the menu table's 4 and 2.
        style.RenderQuality = marquetta::CompositingQualityAssumeLinear;
        style.RenderSmoothing = marquetta::SmoothingModeHighQuality;
        style.BackgroundColor = MakeArgb(255, 1, 2, 3);
        marquetta::RenderSettings settings;
        settings.OffsetX = 12;
        settings.OffsetY = -7;
        settings.Angle = 15;
        settings.ClearBackground = true;
        QImage expected;
        // RenderWatermark returns an optional failure, so an empty result means success; it draws
        // from the window's own source picture, and the views must then be identical.
        QVERIFY(!marquetta::RenderWatermark(f_.window->SourcePicture(), expected, style, settings));
        QCOMPARE(f_.window->ViewPicture(), expected);
    }

    void farFarPutsTheTextAgainstTheBottomRight() {
        QWidget* grid = f_.Child<QWidget>("StringGrid1");
        // A right click at 27,27 on the 33x33 grid sets both placements to 2, the far corner.
        QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(27, 27));
        QCOMPARE(f_.window->CurrentPlacement().Horz, 2);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 2);
        const QImage view = f_.window->ViewPicture();
        // InkBounds measures the box around every pixel that differs from the current background.
        const QRect ink = InkBounds(view, Background());
        QVERIFY(!ink.isEmpty());
        // The box ends one pixel inside the picture; the outline of a "k" reaches
        // that last pixel, while the line's descent keeps the ink above the bottom.
        QVERIFY2(ink.right() >= view.width() - 8, qPrintable(QString::number(ink.right())));
        QVERIFY2(ink.bottom() <= view.height() - 2 && ink.bottom() >= view.height() - 30,
                 qPrintable(QString::number(ink.bottom())));
        // Both the left and top edges of the ink lie past the middle, so the text sits wholly in
        // the lower right quarter.
        QVERIFY(ink.left() > view.width() / 2 && ink.top() > view.height() / 2);

        // Only the alignment and clearing are set; offsets and angle keep their defaults, as the
        // window's spins still do.
        marquetta::RenderSettings settings;
        settings.HorzPlacement = marquetta::StringAlignmentFar;
        settings.VertPlacement = marquetta::StringAlignmentFar;
        settings.ClearBackground = true;
        QImage expected;
        QVERIFY(!marquetta::RenderWatermark(f_.window->SourcePicture(), expected,
                                            f_.window->Style(), settings));
        QCOMPARE(view, expected);

        // A positive offset moves the box, and the text, over the edge.
        f_.Spin("SpinEdit1")->SetValue(40);
        const QRect moved = InkBounds(f_.window->ViewPicture(), Background());
        QCOMPARE(moved.left(), ink.left() + 40);
        QCOMPARE(moved.right(), view.width() - 1);
    }

    void centreTurnedNinetyDegreesLeavesTheCanvasUnchanged() {
        // The 5-degree check afterwards shows that the blank view at 90 degrees does not come from
        // empty text.
        f_.Spin("SpinEdit6")->SetValue(90);
        QCOMPARE(testutils::countPixelsNot(f_.window->ViewPicture(), Background()), 0);
        f_.Spin("SpinEdit6")->SetValue(5);
        QVERIFY(testutils::countPixelsNot(f_.window->ViewPicture(), Background()) > 0);
    }

    void opacityZeroLeavesOnlyTheOtherColour_data() {
        QTest::addColumn<QString>("transparent");
        QTest::addColumn<QRgb>("remaining");
        // Each row makes one colour fully transparent and names the single colour that must then
        // remain besides the background.
        QTest::newRow("outline opacity 0") << "UDBorderAlpha" << qRgb(170, 196, 227);
        QTest::newRow("fill opacity 0") << "UDInnerAlpha" << qRgb(50, 51, 142);
    }
    void opacityZeroLeavesOnlyTheOtherColour() {
        QFETCH(QString, transparent);
        QFETCH(QRgb, remaining);
        // Without smoothing no edge pixels are blended, so Colours, the set of distinct pixel
        // values, holds exactly the two listed colours.
        Trigger("MIRenderSmoothNone");
        f_.Spin(qPrintable(transparent))->SetValue(0);
        QCOMPARE(Colours(f_.window->ViewPicture()), (QSet<QRgb>{Background(), remaining}));
    }

    // Each row gives the quality and smoothing numbers Style must hold after the item, with the
    // other group left at its start value of 2 or 4.
    void renderMenuItemsSetQualityAndSmoothing_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("smoothing");
        QTest::newRow("Low") << "MIRenderQualityLow" << 1 << 4;
        QTest::newRow("Medium is assume-linear") << "MIRenderQualityMedium" << 4 << 4;
        QTest::newRow("High quality") << "MIRenderQualityHigh" << 2 << 4;
        QTest::newRow("None") << "MIRenderSmoothNone" << 2 << 3;
        QTest::newRow("Antialias") << "MIRenderSmoothAAS" << 2 << 4;
        QTest::newRow("High smoothing") << "MIRenderSmoothHigh" << 2 << 2;
    }
    void renderMenuItemsSetQualityAndSmoothing() {
        QFETCH(QString, item);
        QFETCH(int, quality);
        QFETCH(int, smoothing);
        const auto renders = f_.RenderSpy();
        Trigger(qPrintable(item));
        // Each item costs one render even where it is already checked, as High quality and
        // Antialias are at the start.
        QCOMPARE(renders->count(), 1);
        QVERIFY(f_.Child<QAction>(qPrintable(item))->isChecked());
        QCOMPARE(f_.window->Style().RenderQuality, quality);
        QCOMPARE(f_.window->Style().RenderSmoothing, smoothing);
    }

    // Quality and smoothing are two separate groups: checking within one group unchecks its old
    // item but leaves the other group alone.
    void renderMenuItemsAreRadioGroups() {
        Trigger("MIRenderQualityLow");
        QVERIFY(!f_.Child<QAction>("MIRenderQualityHigh")->isChecked());
        QVERIFY(f_.Child<QAction>("MIRenderSmoothAAS")->isChecked());
        Trigger("MIRenderSmoothNone");
        QVERIFY(!f_.Child<QAction>("MIRenderSmoothAAS")->isChecked());
        QVERIFY(f_.Child<QAction>("MIRenderQualityLow")->isChecked());
    }

    // Tags outside those the actions use fall back to quality 2 and smoothing 4; 4 is in the list
    // for both even though 4 is itself a smoothing value.
    void unknownTagsMapToTheDefaults_data() {
        QTest::addColumn<int>("tag");
        QTest::newRow("0") << 0;
        QTest::newRow("4") << 4;
        QTest::newRow("-1") << -1;
    }
    void unknownTagsMapToTheDefaults() {
        QFETCH(int, tag);
        QCOMPARE(marquetta::CompositingQualityFromTag(tag), 2);
        QCOMPARE(marquetta::SmoothingModeFromTag(tag), 4);
    }

    void textureFillShowsTheTextureInsideTheGlyphs() {
        // A 2x2 checker of red and blue, saved in the sandbox so the scripted dialog can return
        // it.
        QImage texture(2, 2, QImage::Format_RGB32);
        texture.setPixel(0, 0, qRgb(255, 0, 0));
        texture.setPixel(1, 1, qRgb(255, 0, 0));
        texture.setPixel(1, 0, qRgb(0, 0, 255));
        texture.setPixel(0, 1, qRgb(0, 0, 255));
        const QString file = f_.sandbox.path(QStringLiteral("checker.png"));
        QVERIFY(texture.save(file));
        Trigger("MIRenderSmoothNone");
        // With the outline transparent and no smoothing, the glyphs show only the solid fill
        // colour, so the view has exactly two colours.
        f_.Spin("UDBorderAlpha")->SetValue(0);
        const QSet<QRgb> solid{Background(), qRgb(170, 196, 227)};
        QCOMPARE(Colours(f_.window->ViewPicture()), solid);

        auto* useTexture = f_.Child<QCheckBox>("CheckBox3");
        auto* load = f_.Child<QPushButton>("Button4");
        const auto renders = f_.RenderSpy();
        // Checking "use texture" enables the load button and renders once, but without a chosen
        // file the fill stays solid.
        useTexture->click();
        QVERIFY(load->isEnabled());
        QCOMPARE(renders->count(), 1);
        QCOMPARE(Colours(f_.window->ViewPicture()), solid);

        // The answer lists two files, as a multi-select dialog may; only the first becomes the
        // texture.
        f_.dialogs->openAnswers.enqueue({file, f_.sandbox.path(QStringLiteral("other.png"))});
        load->click();
        QCOMPARE(renders->count(), 2);
        QCOMPARE(f_.window->CurrentTextureFileName(), file);
        QCOMPARE(Colours(f_.window->ViewPicture()),
                 (QSet<QRgb>{Background(), qRgb(255, 0, 0), qRgb(0, 0, 255)}));
        // The dialog request the window made is recorded, so its multi-select flag, filter and
        // starting folder can be checked.
        const marquetta::FileDialogRequest& asked = f_.dialogs->openRequests.last();
        QVERIFY(asked.MultiSelect);
        QVERIFY(asked.Filter.startsWith(QStringLiteral("All (*.jpg;*.jpeg;*.bmp)|")));
        QCOMPARE(asked.InitialDir, f_.window->CurrentLastPath());

        // A cancelled dialog changes nothing.
        f_.dialogs->openAnswers.enqueue({});
        load->click();
        QCOMPARE(renders->count(), 2);
        QCOMPARE(f_.window->CurrentTextureFileName(), file);

        // Unchecking returns to the solid fill, and checking again keeps it
        // until a texture is chosen anew.
        useTexture->click();
        QVERIFY(!load->isEnabled());
        QCOMPARE(f_.window->CurrentTextureFileName(), QString());
        QCOMPARE(Colours(f_.window->ViewPicture()), solid);
        useTexture->click();
        QCOMPARE(renders->count(), 4);
        QCOMPARE(Colours(f_.window->ViewPicture()), solid);
        QCOMPARE(f_.dialogs->unexpected, 0);
    }

    // The texture is decoded once, yet an edit of its file shows at the next
    // render, and a file that has gone fails the render: the view then shows
    // the outline alone, and the failure names the file.
    void textureFileChangesShowAtTheNextRender() {
        // Later checks use the colour (50, 51, 142), the one left when the fill is transparent, as
        // the outline colour.
        const QString file = f_.sandbox.path(QStringLiteral("grass.png"));
        QImage texture(4, 4, QImage::Format_RGB32);
        texture.fill(qRgb(0, 200, 0));
        QVERIFY(texture.save(file));
        Trigger("MIRenderSmoothNone");
        // A size of 120 gives the glyphs interiors large enough for fill pixels to show beside the
        // outline.
        f_.Spin("UDFontSize")->SetValue(120);
        f_.Child<QCheckBox>("CheckBox3")->click();
        f_.dialogs->openAnswers.enqueue({file});
        f_.Child<QPushButton>("Button4")->click();
        const QRgb outline = qRgb(50, 51, 142);
        QCOMPARE(Colours(f_.window->ViewPicture()),
                 (QSet<QRgb>{Background(), outline, qRgb(0, 200, 0)}));

        texture.fill(qRgb(200, 0, 0));
        QVERIFY(texture.save(file));
        QFile edited(file);
        QVERIFY(edited.open(QIODevice::ReadWrite));
        // Moves the modification time 5 seconds ahead so it differs from the first save's even if
        // both saves fall within the same second.
        QVERIFY(edited.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                   QFileDevice::FileModificationTime));
        edited.close();
        // Calling RenderWatermark directly returns no failure, and the view now shows the new red
        // texture.
        QVERIFY(!f_.window->RenderWatermark());
        QCOMPARE(Colours(f_.window->ViewPicture()),
                 (QSet<QRgb>{Background(), outline, qRgb(200, 0, 0)}));

        // With the file gone the render returns a failure whose message starts with the fixed
        // prefix and contains the path.
        QVERIFY(QFile::remove(file));
        const std::optional<marquetta::Failure> failure = f_.window->RenderWatermark();
        QVERIFY(failure);
        QVERIFY2(failure->Message.startsWith(QStringLiteral("The texture cannot be used: ")) &&
                     failure->Message.contains(file),
                 qPrintable(failure->Message));
        QCOMPARE(Colours(f_.window->ViewPicture()), (QSet<QRgb>{Background(), outline}));
        QCOMPARE(f_.dialogs->unexpected, 0);
    }

    void batchModeDrawsARandomPlacementWhenAsked() {
        // The hook answers yes when asked whether a random placement is wanted; batch mode and a
        // captured style are set before the render that asks.
        f_.window->RandomPlacementRequested = [] { return true; };
        f_.window->SetBatchMode(true);
        f_.window->CaptureStyle();
        QVERIFY(!f_.window->RenderWatermark());
        // The expected placement is the first draw from a source seeded with 7; the comparison
        // relies on the window's source making that same draw.
        marquetta::SeededRandom same(7);
        const marquetta::Placement expected = marquetta::DrawRandomPlacement(same);
        QCOMPARE(f_.window->CurrentPlacement().Horz, expected.Horz);
        QCOMPARE(f_.window->CurrentPlacement().Vert, expected.Vert);

        // The apply funnel leaves batch mode, so no further random pick.
        Apply();
        QVERIFY(!f_.window->IsBatchMode());
        QCOMPARE(f_.window->CurrentPlacement().Horz, expected.Horz);
        QCOMPARE(f_.window->CurrentPlacement().Vert, expected.Vert);
    }

    // With the mouse placement box checked, the random hook is never asked even in batch mode, and
    // the placement stays at its start value of 1,1.
    void mousePlacementOverridesTheRandomPick() {
        int asked = 0;
        // The comma operator counts the call before answering true.
        f_.window->RandomPlacementRequested = [&asked] { return ++asked, true; };
        f_.Child<QCheckBox>("CheckBox2")->setChecked(true);
        f_.window->SetBatchMode(true);
        QVERIFY(!f_.window->RenderWatermark());
        QCOMPARE(asked, 0);
        QCOMPARE(f_.window->CurrentPlacement().Horz, 1);
        QCOMPARE(f_.window->CurrentPlacement().Vert, 1);
    }
};

// Creates the application and runs every private slot as a test, with init before each one and
// cleanup after; the moc include is needed because the class is declared inside this .cpp file.
QTEST_MAIN(MainWindowRenderTest)
#include "test_main_window_render.moc"
