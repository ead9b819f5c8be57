/*
 * Checks the window's settings file in both directions. On the way in, it checks what a
 * hand-written file puts into the stored controls when the window opens, and that
 * StyleFromSettings reads the same bytes into the style the window then shows. On the way out, it
 * checks what closing the window writes: key order, kept foreign content, the Path key and a
 * failed write. init builds a new fixture but does not open the window, so each test can first
 * write its file into the sandbox, since the file is read while the window is made. cleanup
 * requires that no unexpected dialog appeared and then drops the fixture.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "core/settings/ini_file.h"
#include "core/settings/stored_controls.h"
#include "core/settings/stored_style.h"
#include "gui/app/image_view.h"
#include "main_window_fixture.h"

using marquetta::MessageKind;
using marquetta::StoredControl;
using marquetta::TImage;
using marquetta::TSpinEdit;

namespace {

// A control's value as the settings file knows it.
QVariant ValueOf(const QWidget* control) {
    // Returns an int for a spin edit, a bool for a check box and the text for a line edit, and an
    // empty QVariant for anything else; callers compare the results as strings.
    if (const auto* spin = qobject_cast<const TSpinEdit*>(control)) return spin->Value();
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) return box->isChecked();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    return {};
}

// The start value of the table row in the same form ValueOf uses; an edit field breaks out of the
// switch and gets its start string.
QVariant StartValueOf(const StoredControl& control) {
    switch (control.ControlKind) {
        case StoredControl::Kind::SpinEdit:
            return control.StartValue;
        case StoredControl::Kind::CheckBox:
            return control.StartValue != 0;
        case StoredControl::Kind::EditField:
            break;
    }
    return control.StartString();
}

// The keys a window writes after "Path", in order.
const QStringList kKeptKeys{
    "FontName",    "HorzPlacement", "VertPlacement",        "RenderQuality",  "RenderSmoothing",
    "TextureFile", "BatchFormat",   "BatchRandomPlacement", "BatchBackup",    "WindowLeft",
    "WindowTop",   "WindowWidth",   "WindowHeight",         "WindowMaximized"};

// The keys of the lines of one section, in file order.
QStringList KeysOf(const QByteArray& file, const QByteArray& section) {
    // Collects the text before the first '=' on each line inside the named section. The header
    // match is case-sensitive and trimmed, and keys keep any carriage return after them, so CRLF
    // files are stripped of '\r' first. For "[Options]\nA=1\n[B]\nC=2\n" and "Options" the result
    // is ["A"].
    QStringList keys;
    bool inside = false;
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith('[')) {
            // Each header switches the state, so keys after a later section are not counted.
            inside = line.trimmed() == '[' + section + ']';
            continue;
        }
        if (inside && line.contains('=')) keys << QString::fromUtf8(line.left(line.indexOf('=')));
    }
    return keys;
}

}  // namespace

// The settings file: read into the controls when the window is made, written
// back when it closes.
class MainWindowSettingsTest : public QObject {
    Q_OBJECT

  private:
    // A pointer so that init and cleanup build and destroy the whole fixture around each test.
    std::unique_ptr<MainWindowFixture> f_;

    QString SettingsFile() const { return f_->sandbox.path(QStringLiteral("marquetta.ini")); }

    // Finds a stored control by object name; qFatal ends the whole run if the name is missing,
    // since a function that returns a pointer cannot use QVERIFY.
    QWidget* Control(const QString& name) const {
        for (QWidget* control : f_->window->StoredControls())
            if (control->objectName() == name) return control;
        qFatal("no stored control %s", qPrintable(name));
    }
    template <typename T>
    T* PageControl(const char* name) const {
        // The dialog buttons are found under TabSheet1 rather than through the fixture's Child
        // lookup.
        return f_->Child<QWidget>("TabSheet1")->findChild<T*>(QLatin1String(name));
    }

    void WriteSettings(const QByteArray& bytes) {
        // The sandbox returns the written path, which is empty when the write failed.
        QVERIFY(!f_->sandbox.write(QStringLiteral("marquetta.ini"), bytes).isEmpty());
    }

    // Closes the window as the user does, and checks that it went.
    void CloseWindow() {
        // close returns true only when the window accepted it, and closing is what writes the
        // settings file.
        QVERIFY(f_->window->close());
        QVERIFY(!f_->window->isVisible());
    }

  private Q_SLOTS:
    void init() { f_ = std::make_unique<MainWindowFixture>(); }
    void cleanup() {
        QCOMPARE(f_->dialogs->unexpected, 0);
        f_.reset();
    }

    // Each control not named in `expected` keeps its designed start value.
    void fileGivesTheControls_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QVariantMap>("expected");
        // A null QByteArray writes no file at all, while the empty row writes a file of zero
        // bytes; both must leave every start value.
        QTest::newRow("no file") << QByteArray() << QVariantMap{};
        QTest::newRow("empty file") << QByteArray("") << QVariantMap{};
        QTest::newRow("values")
            << QByteArray(
                   "[Options]\nUDFontSize=40\nUDBorderRed=7\nSpinEdit6=-35\nEdtString=Hello there\n"
                   "CheckBox2=1\nSpinEdit1=-12\n")
            << QVariantMap{{"UDFontSize", 40},           {"UDBorderRed", 7},  {"SpinEdit6", -35},
                           {"EdtString", "Hello there"}, {"CheckBox2", true}, {"SpinEdit1", -12}};
        // Out-of-range values are forced into the range: 5000 becomes 1024, -3 becomes 0 and 51
        // becomes 50. SpinEdit5 keeps 100000 because its range covers it.
        QTest::newRow("out of range")
            << QByteArray(
                   "[Options]\nUDFontSize=5000\nUDBorderAlpha=-3\nUDBorderSize=51\nSpinEdit6=-720\n"
                   "SpinEdit5=100000\n")
            << QVariantMap{{"UDFontSize", 1024},
                           {"UDBorderAlpha", 0},
                           {"UDBorderSize", 50},
                           {"SpinEdit6", 0},  // its change handler turns it back to 0
                           {"SpinEdit5", 100000}};
        // Hexadecimal with either "0x" or "0X" is read, 0x20 as 32 and 0X1f as 31; the bare prefix
        // gives the listed 5.
        QTest::newRow("hexadecimal")
            << QByteArray("[Options]\nUDBorderSize=0x20\nUDInnerRed=0X1f\nUDInnerBlue=0x\n")
            << QVariantMap{{"UDBorderSize", 32}, {"UDInnerRed", 31}, {"UDInnerBlue", 5}};
        // A value that does not parse does not keep the designed start value (UDFontSize starts at
        // 68); each lands on the value listed.
        QTest::newRow("not an integer")
            << QByteArray(
                   "[Options]\nUDFontSize=big\nUDInnerGreen=12abc\nSpinEdit6=\nSpinEdit2=1.5\n")
            << QVariantMap{
                   {"UDFontSize", 6}, {"UDInnerGreen", 5}, {"SpinEdit6", 5}, {"SpinEdit2", 5}};
        QTest::newRow("CheckBox1 alone")
            << QByteArray("[Options]\nCheckBox1=1\n") << QVariantMap{{"CheckBox1", true}};
        // A check box value that does not parse follows the box read before it: "yes" and an empty
        // value both come out checked after CheckBox1=1.
        QTest::newRow("check box default chain")
            << QByteArray("[Options]\nCheckBox1=1\nCheckBox2=yes\nCheckBox3=\n")
            << QVariantMap{{"CheckBox1", true}, {"CheckBox2", true}, {"CheckBox3", true}};
        // After CheckBox1=0, "x" leaves CheckBox2 at its start value, while -4, being nonzero,
        // checks CheckBox3.
        QTest::newRow("chain from an unchecked box")
            << QByteArray("[Options]\nCheckBox1=0\nCheckBox2=x\nCheckBox3=-4\n")
            << QVariantMap{{"CheckBox3", true}};
        QTest::newRow("empty text")
            << QByteArray("[Options]\nEdtString=\n") << QVariantMap{{"EdtString", ""}};
        // The surrounding quotes are removed and the inner leading and trailing blanks are kept.
        QTest::newRow("quoted text") << QByteArray("[Options]\nEdtString=\"  (c) me  \"\n")
                                     << QVariantMap{{"EdtString", "  (c) me  "}};
        // A 200000-character unknown key does not stop the reader, text longer than 2047
        // characters is cut to 2047, and the key after it is still read.
        QTest::newRow("very long line")
            << QByteArray("[Options]\nJunk=" + QByteArray(200000, 'j') +
                          "\nEdtString=" + QByteArray(5000, 'w') + "\nUDFontSize=41\n")
            << QVariantMap{{"EdtString", QString(2047, QLatin1Char('w'))}, {"UDFontSize", 41}};
        // Control bytes, invalid UTF-8, a lone '[' and stray brackets before the section are
        // skipped, and so is a key made of invalid bytes after it; only UDFontSize=42 counts.
        static const char junk[] =
            "\x00\x01\xFF\xFE\x80garbage\n[\n=\n\x7F]]\n[Options]\nUDFontSize=42\n\xC3\x28=\x80\n";
        QTest::newRow("binary junk")
            << QByteArray(junk, sizeof(junk) - 1) << QVariantMap{{"UDFontSize", 42}};
        // Keys before any section header belong to no section and are ignored, as are keys under
        // any section other than Options.
        QTest::newRow("no section") << QByteArray("UDFontSize=40\nCheckBox1=1\n") << QVariantMap{};
        QTest::newRow("other section")
            << QByteArray("[Other]\nUDFontSize=40\n[Options]\nUDBorderSize=9\n")
            << QVariantMap{{"UDBorderSize", 9}};
        QTest::newRow("CRLF") << QByteArray("[Options]\r\nUDFontSize=43\r\nEdtString=abc\r\n")
                              << QVariantMap{{"UDFontSize", 43}, {"EdtString", "abc"}};
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Options]\nUDFontSize=44\n")
                                         << QVariantMap{{"UDFontSize", 44}};
        // Section and key names match in any case, and when a key appears twice the first one
        // wins, so 45 is read and 46 is dropped.
        QTest::newRow("names in any case, first key wins")
            << QByteArray("[options]\nudfontsize=45\nUDFontSize=46\n")
            << QVariantMap{{"UDFontSize", 45}};
    }
    void fileGivesTheControls() {
        QFETCH(QByteArray, file);
        QFETCH(QVariantMap, expected);
        if (!file.isNull()) WriteSettings(file);
        QVERIFY(f_->Open());
        for (const StoredControl& stored : marquetta::StoredControls()) {
            const QString key = stored.KeyName();
            // Controls the row does not name must keep their start value.
            const QVariant want = expected.value(key, StartValueOf(stored));
            // Comparing as strings puts ints, bools and text on one footing, for example 40
            // against "40".
            QCOMPARE(ValueOf(Control(key)).toString(), want.toString());
        }
        // None of these inputs, however broken, may raise a message.
        QVERIFY(f_->dialogs->messages.isEmpty());
    }

    // The command line reads the window's file into the very style the window
    // shows after reading it.
    void fileGivesTheCommandLinesStyle_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("values") << QByteArray(
            "[Options]\nEdtString=\" Mark \"\nUDFontSize=40\nUDBorderSize=7\n"
            "UDBorderAlpha=0x80\nUDBorderRed=1\nUDBorderGreen=2\nUDBorderBlue=3\n"
            "UDInnerAlpha=100\nUDInnerRed=4\nUDInnerGreen=5\nUDInnerBlue=6\n"
            "SpinEdit2=7\nSpinEdit3=8\nSpinEdit4=9\nSpinEdit6=-35\nSpinEdit1=-12\n"
            "SpinEdit5=30\n");
        QTest::newRow("out of range and junk") << QByteArray(
            "[Options]\nUDFontSize=5000\nUDBorderSize=x\nUDInnerRed=-1\nSpinEdit6=400\n"
            "SpinEdit5=100000\nCheckBox1=1\nCheckBox2=junk\n");
    }
    void fileGivesTheCommandLinesStyle() {
        QFETCH(QByteArray, file);
        if (!file.isNull()) WriteSettings(file);
        QVERIFY(f_->Open());
        // The same bytes go through IniContent and StyleFromSettings, the path the command line
        // takes, independent of the window.
        const marquetta::BatchStyle expected =
            marquetta::StyleFromSettings(marquetta::IniContent(file));
        // Apply makes Style reflect the controls as read; angle, offsets and mouse placement are
        // not part of the style, so they are compared with their controls.
        f_->Child<QPushButton>("BtnApply")->click();
        const marquetta::WatermarkStyle& style = f_->window->Style();
        QCOMPARE(style.WatermarkText, expected.Style.WatermarkText);
        QCOMPARE(style.FontSize, expected.Style.FontSize);
        QCOMPARE(style.BorderSize, expected.Style.BorderSize);
        QCOMPARE(style.BorderColor, expected.Style.BorderColor);
        QCOMPARE(style.InnerColor, expected.Style.InnerColor);
        QCOMPARE(style.BackgroundColor, expected.Style.BackgroundColor);
        QCOMPARE(f_->Spin("SpinEdit6")->Value(), expected.Settings.Angle);
        QCOMPARE(f_->Spin("SpinEdit1")->Value(), expected.Settings.OffsetX);
        QCOMPARE(f_->Spin("SpinEdit5")->Value(), expected.Settings.OffsetY);
        QCOMPARE(qobject_cast<QCheckBox*>(Control(QStringLiteral("CheckBox2")))->isChecked(),
                 expected.Settings.MousePlacement);
    }

    // The first start shows the designed watermark on a white canvas.
    void firstStartShowsTheDesignedWatermark() {
        // Without a file the window draws the designed text on a white canvas; the corner pixel is
        // still background.
        QVERIFY(f_->Open());
        const QImage& view = f_->window->ViewPicture();
        QCOMPARE(view.pixel(0, 0), qRgb(255, 255, 255));
        QVERIFY(Colours(view).contains(qRgb(170, 196, 227)));
        QCOMPARE(f_->window->Style().WatermarkText, QStringLiteral("www.example.com"));
    }

    // Values are set as a user sets them: the handlers run.
    void readingFiresTheHandlers() {
        // CheckBox3 enables Button4 only through its handler, and the black fill shows up in the
        // view only if a render ran with the values read.
        WriteSettings(
            "[Options]\nCheckBox3=1\nEdtString=Stored\nUDInnerRed=0\nUDInnerGreen=0\n"
            "UDInnerBlue=0\n");
        QVERIFY(f_->Open());
        QVERIFY(PageControl<QPushButton>("Button4")->isEnabled());
        QCOMPARE(f_->window->Style().WatermarkText, QStringLiteral("Stored"));
        QVERIFY(Colours(f_->window->ViewPicture()).contains(qRgb(0, 0, 0)));
    }

    // "Fit to Window" comes back checked, but the first canvas is at its
    // natural size; unchecking and checking fits it again.
    void fitToWindowComesBackCheckedAtNaturalSize() {
        // The box comes back checked, yet the image is not stretched and has the picture's own
        // size until the box is toggled off and on.
        WriteSettings("[Options]\nCheckBox1=1\n");
        QVERIFY(f_->Open());
        auto* fit = qobject_cast<QCheckBox*>(Control(QStringLiteral("CheckBox1")));
        auto* view = f_->Child<TImage>("Image1");
        QVERIFY(fit->isChecked());
        QVERIFY(!view->Stretch());
        QCOMPARE(view->size(), f_->window->ViewPicture().size());
        fit->setChecked(false);
        fit->setChecked(true);
        QVERIFY(view->Stretch());
    }

    void everyStoredControlSurvivesARestart() {
        QVERIFY(f_->Open());
        QVariantMap set;
        int step = 1;
        for (QWidget* control : f_->window->StoredControls()) {
            if (auto* spin = qobject_cast<TSpinEdit*>(control)) {
                // A spin whose minimum and maximum are both 0 takes any value here, so it gets a
                // negative number (-103 at step 3). The others get their minimum plus three times
                // the step, so each control gets a different value.
                const int value = spin->MinValue() == 0 && spin->MaxValue() == 0
                                      ? -100 - step
                                      : spin->MinValue() + step * 3;
                spin->SetValue(value);
            } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
                box->setChecked(!box->isChecked());
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                // Quotes, leading and trailing blanks and a non-ASCII letter test how the text is
                // quoted and encoded on the way out and back.
                edit->setText(QStringLiteral(" \"Quoted\" and blank, ü "));
            }
            set.insert(control->objectName(), ValueOf(control));
            ++step;
        }
        // Typed beyond the range: it is stored as typed and comes back forced.
        auto* size = qobject_cast<TSpinEdit*>(Control(QStringLiteral("UDBorderSize")));
        // Typing into the spin's inner line edit goes past its range: 99 is held and written, and
        // on the next open it is forced to the maximum of 50.
        size->findChild<QLineEdit*>()->setText(QStringLiteral("99"));
        QCOMPARE(size->Value(), 99);
        set.insert(QStringLiteral("UDBorderSize"), 50);
        CloseWindow();
        QVERIFY(f_->dialogs->messages.isEmpty());

        QVERIFY(f_->Open());
        // A second Open makes a new window that reads the file the closed window wrote.
        for (QWidget* control : f_->window->StoredControls())
            QCOMPARE(ValueOf(control).toString(), set.value(control->objectName()).toString());
    }

    // A window that starts without a file writes the controls' keys in table order, then Path,
    // then the kept keys, with LF line endings and the designed values.
    void newFileHoldsTheKeysInComponentOrder() {
        QVERIFY(f_->Open());
        CloseWindow();
        QStringList expected;
        for (const StoredControl& stored : marquetta::StoredControls())
            expected << stored.KeyName();
        // The keys kept beside the controls follow "Path".
        expected << QStringLiteral("Path") << kKeptKeys;
        const QByteArray file = testutils::readAll(SettingsFile());
        QVERIFY(file.startsWith("[Options]\n"));
        QCOMPARE(KeysOf(file, "Options"), expected);
        QVERIFY(file.contains("\nUDFontSize=68\n"));
        QVERIFY(file.contains("\nEdtString=www.example.com\n"));
        QVERIFY(file.contains("\nCheckBox1=0\n"));
    }

    // A file with CRLF endings, a comment line and foreign sections and keys is changed only where
    // the window's own keys go.
    void otherContentOfTheFileIsKept() {
        const QByteArray before =
            "; written by hand\r\n[Other]\r\nUDFontSize=1\r\n\r\n"
            "[Options]\r\nUnknown=keep me\r\nUDFontSize=40\r\n\r\n"
            "[Last]\r\nx=y\r\n";
        WriteSettings(before);
        QVERIFY(f_->Open());
        f_->Spin("UDFontSize")->SetValue(41);
        CloseWindow();
        const QByteArray after = testutils::readAll(SettingsFile());
        // The unknown key keeps its place, UDFontSize is rewritten where it stood, and the
        // window's other keys follow it.
        QVERIFY(
            after.startsWith("; written by hand\r\n[Other]\r\nUDFontSize=1\r\n\r\n"
                             "[Options]\r\nUnknown=keep me\r\nUDFontSize=41\r\n"
                             "UDBorderAlpha=255\r\n"));
        // Path is written with the file system's encoding of the folder the window holds.
        QVERIFY(after.contains("\r\nPath=" + QFile::encodeName(f_->window->CurrentLastPath()) +
                               "\r\nFontName="));
        // The layout and effects have a section of their own, new files get
        // it at their end; everything before it stays as it was.
        const QByteArray tail = "\r\nWindowMaximized=0\r\n\r\n[Last]\r\nx=y\r\n[LayoutEffects]\r\n";
        QVERIFY(after.contains(tail));
        const QByteArray effects = after.mid(after.indexOf(tail) + tail.size());
        // The logo's keys follow, last, in a section of their own.
        const qsizetype logo = effects.indexOf("[Logo]\r\n");
        QVERIFY(logo > 0);
        QVERIFY(!effects.left(logo).contains('['));
        // Below [LayoutEffects] there are 14 line ends before the [Logo] header and 6 after it,
        // with no other header in between.
        QCOMPARE(effects.left(logo).count("\r\n"), 14);
        // Skips the 8 bytes of "[Logo]\r\n".
        const QByteArray logoKeys = effects.mid(logo + 8);
        QVERIFY(!logoKeys.contains('['));
        QCOMPARE(logoKeys.count("\r\n"), 6);
        QStringList keys = KeysOf(QByteArray(after).replace("\r", ""), "Options");
        // 22 is Unknown plus the 20 stored controls plus Path, and the kept keys come after those.
        QCOMPARE(keys.size(), 22 + kKeptKeys.size());
        QCOMPARE(keys.mid(0, 2),
                 QStringList({QStringLiteral("Unknown"), QStringLiteral("UDFontSize")}));
    }

    // A stored folder that exists becomes the starting folder of the dialogs
    // and is written back without a trailing separator.
    void pathIsRestoredAndWrittenWithoutTrailingSeparator_data() {
        // The placeholder is replaced with the sandbox path; an empty restored value means the
        // window falls back to the application's folder.
        QTest::addColumn<QString>("stored");  // "<sandbox>" stands for the sandbox folder
        QTest::addColumn<QString>("restored");
        QTest::newRow("folder") << "<sandbox>/photos"
                                << "<sandbox>/photos";
        QTest::newRow("trailing separator") << "<sandbox>/photos/"
                                            << "<sandbox>/photos/";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("missing folder") << "<sandbox>/gone" << QString();
        QTest::newRow("a file") << "<sandbox>/marquetta.ini" << QString();
        QTest::newRow("relative") << "photos" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void pathIsRestoredAndWrittenWithoutTrailingSeparator() {
        QFETCH(QString, stored);
        QFETCH(QString, restored);
        const QString sandbox = f_->sandbox.path();
        // The photos folder must exist for the folder rows and must be absent for the "gone" row.
        QVERIFY(QDir(sandbox).mkdir(QStringLiteral("photos")));
        stored.replace(QLatin1String("<sandbox>"), sandbox);
        restored.replace(QLatin1String("<sandbox>"), sandbox);
        if (restored.isEmpty()) restored = QCoreApplication::applicationDirPath();
        WriteSettings("[Options]\nPath=" + stored.toUtf8() + "\n");

        QVERIFY(f_->Open());
        QCOMPARE(f_->window->CurrentLastPath(), restored);
        // An empty open answer and a nullopt save answer cancel both dialogs, but each request
        // still records the starting folder it was given.
        f_->dialogs->openAnswers.enqueue({});
        PageControl<QPushButton>("Button1")->click();
        f_->dialogs->saveAnswers.enqueue(std::nullopt);
        PageControl<QPushButton>("Button2")->click();
        QCOMPARE(f_->dialogs->openRequests.last().InitialDir, restored);
        QCOMPARE(f_->dialogs->saveRequests.last().InitialDir, restored);

        CloseWindow();
        QString written = restored;
        // Only one trailing '/' is removed, and never from the root, so "/" is written as "/" and
        // "<sandbox>/photos/" as "<sandbox>/photos".
        if (written.size() > 1 && written.endsWith(QLatin1Char('/'))) written.chop(1);
        QVERIFY(testutils::readAll(SettingsFile()).contains("\nPath=" + written.toUtf8() + "\n"));
    }

    // The settings cannot be written: said once, and the window closes.
    void unwritableSettingsAreReportedOnceAndTheWindowCloses() {
        // A regular file named "file" makes "file/marquetta.ini" impossible to create, because its
        // parent is not a folder.
        QVERIFY(!f_->sandbox.write(QStringLiteral("file"), "a regular file").isEmpty());
        const QString settings = f_->sandbox.path(QStringLiteral("file/marquetta.ini"));
        // Built directly rather than through the fixture, with the unwritable path and a source
        // seeded with 3.
        marquetta::TFrmMain window(marquetta::FrmMainEnvironment{
            f_->dialogs, settings, std::make_shared<marquetta::SeededRandom>(3)});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The close still succeeds and the window hides, after exactly one error message that
        // names the path.
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QCOMPARE(f_->dialogs->messages.size(), 1);
        QCOMPARE(f_->dialogs->messages.first().kind, MessageKind::Error);
        QCOMPARE(f_->dialogs->messages.first().text,
                 QStringLiteral("Unable to write to ") + settings);
        QVERIFY(!QFileInfo::exists(settings));
    }
};

// Creates the application and runs each private slot as a test between init and cleanup; the moc
// include is required for the Q_OBJECT class declared in this file.
QTEST_MAIN(MainWindowSettingsTest)
#include "test_main_window_settings.moc"
