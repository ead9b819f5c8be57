/*
 * Checks how the layout and effects settings are written to and read from the settings file. A
 * full write and read keeps every field, and new sections are appended without touching existing
 * lines. The written bytes must match a fixed form, out-of-range or malformed values are forced to
 * their limits or defaults, and line breaks are escaped so that a multi-line text fits on one
 * line. Files from before these settings must read with every effect off and draw exactly as they
 * would without effects.
 */
#include <QtTest>

#include "core/settings/ini_file.h"
#include "core/settings/layout_effects_settings.h"
#include "core/settings/stored_style.h"
#include "core/watermark/render_watermark.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// Every field, so that a field forgotten by the reader or the writer shows.
QString Describe(const LayoutEffects& e) {
    // Thirteen placeholders, one per field, filled in order by the chained arg calls, so bools
    // print as 0 or 1. The colour is padded to eight hex digits, and the text sits in brackets so
    // that leading and trailing spaces stay visible.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 [%13]")
        .arg(e.RelativeSizePercent)
        .arg(e.RotateAboutText)
        .arg(e.Tiled)
        .arg(e.TileGapPercent)
        .arg(e.TileStagger)
        .arg(e.Shadow)
        .arg(e.ShadowOffsetX)
        .arg(e.ShadowOffsetY)
        .arg(e.ShadowBlur)
        .arg(e.ShadowColor, 8, 16, QLatin1Char('0'))
        .arg(e.ExpandVariables)
        .arg(e.UseMultiLineText)
        .arg(e.MultiLineText);
}

// Sets every field away from its default value. The defaults are those in the "everything off"
// bytes below, which is why TileStagger is set to false here.
StoredLayoutEffects EverythingOn() {
    StoredLayoutEffects stored;
    LayoutEffects& e = stored.Effects;
    e.RelativeSizePercent = 12.75;
    // The kept relative size matches the percent, since the relative size is turned on here.
    stored.RelativeSizeValue = 12.75;
    e.RotateAboutText = true;
    e.Tiled = true;
    e.TileGapPercent = 120;
    e.TileStagger = false;
    e.Shadow = true;
    // A negative offset checks that the sign survives the round trip.
    e.ShadowOffsetX = -7;
    e.ShadowOffsetY = 9;
    // 50 is the highest blur the reader accepts; the "too large" row forces 51 down to 50.
    e.ShadowBlur = 50;
    // The alpha byte is set, so the top bits of the colour must survive as well.
    e.ShadowColor = 0xC0123456;
    e.ExpandVariables = true;
    e.UseMultiLineText = true;
    // One string holding every hard case: embedded quotes, a literal backslash-n, a trailing
    // backslash, real line breaks, an empty line, braces and spaces at both ends.
    e.MultiLineText = QStringLiteral("  \"first\" line \\n not a break\nC:\\photos\\\n\n{n}  ");
    return stored;
}

// A gradient that is the same on every call, so two canvases compare equal until a draw changes
// one of them.
QImage Canvas() {
    QImage picture(300, 160, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y, 120));
    return picture;
}

// The settings file as written by the window before the layout and effects
// existed, with the designed values.
const char* const kDesignedOptions =
    "[Options]\r\nUDBorderAlpha=255\r\nUDBorderRed=50\r\nUDBorderGreen=51\r\nUDBorderBlue=142\r\n"
    "UDInnerAlpha=255\r\nUDInnerRed=170\r\nUDInnerGreen=196\r\nUDInnerBlue=227\r\n"
    "EdtString=www.example.com\r\nUDFontSize=68\r\nUDBorderSize=2\r\nSpinEdit6=0\r\n"
    "SpinEdit2=255\r\nSpinEdit3=255\r\nSpinEdit4=255\r\nCheckBox1=0\r\nSpinEdit1=0\r\n"
    "SpinEdit5=0\r\nCheckBox2=0\r\nCheckBox3=0\r\nPath=/home/ann/photos\r\n";

}  // namespace

// The layout and effects in the settings file: every field survives a write
// and a read, and a file from before them reads, and draws, as before.
class TestLayoutEffectsSettings : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void roundTrip_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("everything on") << true;
        QTest::newRow("everything off") << false;
    }
    void roundTrip() {
        QFETCH(bool, on);
        testutils::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("marquetta.ini"));
        StoredLayoutEffects stored = on ? EverythingOn() : StoredLayoutEffects{};
        // The off row starts from default effects.
        if (!on) stored.RelativeSizeValue = 33.5;  // kept while the relative size is off
        IniWrites writes(file);
        WriteLayoutEffects(writes, stored);
        // An empty result from Commit means the file was written.
        QVERIFY(!writes.Commit());
        // Reads from a fresh parse of the file, not from the writer's state.
        const StoredLayoutEffects read = ReadLayoutEffects(IniContent::FromFile(file));
        QCOMPARE(Describe(read.Effects), Describe(stored.Effects));
        // Describe covers only Effects, so the kept relative size is compared separately; in the
        // off row the value 33.5 must survive even though the relative size is off.
        QCOMPARE(read.RelativeSizeValue, stored.RelativeSizeValue);
        // The full style loader must also see the same multi-line text.
        QCOMPARE(StyleFromSettings(IniContent::FromFile(file)).Settings.Effects.MultiLineText,
                 stored.Effects.MultiLineText);
    }

    // The keys go to their own section; every other line stays as it was.
    void writesOnlyItsOwnSection() {
        testutils::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("marquetta.ini"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The designed file is written as raw bytes, before any settings writer touches it.
        out.write(kDesignedOptions);
        out.close();
        IniWrites writes(file);
        WriteLayoutEffects(writes, EverythingOn());
        // Writes the fully set effects on top of the designed options.
        QVERIFY(!writes.Commit());
        const QByteArray bytes = testutils::readAll(file);
        // The original lines stay in front, unchanged; the new sections come after them.
        QVERIFY(bytes.startsWith(kDesignedOptions));
        QVERIFY(bytes.contains("[LayoutEffects]\r\nRelativeSize=1\r\n"));
        // The colour is written as lower-case hex with a 0x prefix.
        QVERIFY(bytes.contains("ShadowColor=0xc0123456\r\n"));
        // The section's 14 lines and the logo's section of 7.
        QCOMPARE(bytes.count('\n'), QByteArray(kDesignedOptions).count('\n') + 15 + 7);
    }

    // A new settings file holds exactly these bytes: the keys, their order
    // and the way each value is written are what older versions read.
    void writtenBytesStayTheSame_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("bytes");
        // In the file the text is quoted because of its outer spaces. Backslashes are doubled and
        // line breaks become \n, while the inner quotes stay as they are.
        QTest::newRow("everything on") << true
                                       << QByteArray(
                                              "[LayoutEffects]\n"
                                              "RelativeSize=1\n"
                                              "RelativeSizePercent=12.75\n"
                                              "RotateAboutText=1\n"
                                              "Tiled=1\n"
                                              "TileGapPercent=120\n"
                                              "TileStagger=0\n"
                                              "Shadow=1\n"
                                              "ShadowOffsetX=-7\n"
                                              "ShadowOffsetY=9\n"
                                              "ShadowBlur=50\n"
                                              "ShadowColor=0xc0123456\n"
                                              "ExpandVariables=1\n"
                                              "UseMultiLineText=1\n"
                                              "MultiLineText=\"  \"first\" line \\\\n not a "
                                              "break\\nC:\\\\photos\\\\\\n\\n{n}  \"\n"
                                              "[Logo]\n"
                                              "LogoFile=\n"
                                              "LogoPosition=left\n"
                                              "LogoGap=10\n"
                                              "LogoSize=100\n"
                                              "LogoSizeUnit=text\n"
                                              "LogoOpacity=100\n");
        // With the relative size off, RelativeSize=0 is written, but RelativeSizePercent still
        // holds the kept value. The Logo section is written with its start values as well.
        QTest::newRow("everything off") << false
                                        << QByteArray(
                                               "[LayoutEffects]\n"
                                               "RelativeSize=0\n"
                                               "RelativeSizePercent=0.333333333333\n"
                                               "RotateAboutText=0\n"
                                               "Tiled=0\n"
                                               "TileGapPercent=50\n"
                                               "TileStagger=1\n"
                                               "Shadow=0\n"
                                               "ShadowOffsetX=4\n"
                                               "ShadowOffsetY=4\n"
                                               "ShadowBlur=4\n"
                                               "ShadowColor=0x80000000\n"
                                               "ExpandVariables=0\n"
                                               "UseMultiLineText=0\n"
                                               "MultiLineText=\n"
                                               "[Logo]\n"
                                               "LogoFile=\n"
                                               "LogoPosition=left\n"
                                               "LogoGap=10\n"
                                               "LogoSize=100\n"
                                               "LogoSizeUnit=text\n"
                                               "LogoOpacity=100\n");
    }
    void writtenBytesStayTheSame() {
        QFETCH(bool, on);
        QFETCH(QByteArray, bytes);
        testutils::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("marquetta.ini"));
        StoredLayoutEffects stored = on ? EverythingOn() : StoredLayoutEffects{};
        // A third shows how many digits the writer keeps: 0.333333333333, twelve significant
        // digits.
        if (!on) stored.RelativeSizeValue = 1.0 / 3.0;
        IniWrites writes(file);
        WriteLayoutEffects(writes, stored);
        QVERIFY(!writes.Commit());
        // Compares the whole file; a new file uses bare \n line ends.
        QCOMPARE(testutils::readAll(file), bytes);
    }

    void valuesBeyondTheirRangeAreForcedIn_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("expected");
        // What each malformed key must fall back to.
        const QString defaults = Describe(LayoutEffects{});
        // "yes" and "on" are not read as true, an empty value is treated as missing, and the "#"
        // colour form is not accepted.
        QTest::newRow("garbage reads as the defaults")
            << QByteArray(
                   "RelativeSize=yes\nRelativeSizePercent=abc\nTiled=on\nTileGapPercent=x\n"
                   "ShadowBlur=\nShadowColor=#80000000\n")
            << defaults;
        // 250 becomes 100, 9999 becomes 1000, 100000 becomes 10000 and 51 becomes 50; every other
        // field keeps its default.
        QTest::newRow("too large")
            << QByteArray(
                   "RelativeSize=1\nRelativeSizePercent=250\nTileGapPercent=9999\n"
                   "ShadowOffsetX=100000\nShadowBlur=51\n")
            << QStringLiteral("100 0 0 1000 1 0 10000 4 50 80000000 0 0 []");
        // -3 becomes 1, -1 becomes 0, -100000 becomes -10000 and -2 becomes 0.
        QTest::newRow("too small")
            << QByteArray(
                   "RelativeSize=1\nRelativeSizePercent=-3\nTileGapPercent=-1\n"
                   "ShadowOffsetY=-100000\nShadowBlur=-2\n")
            << QStringLiteral("1 0 0 0 1 0 4 -10000 0 80000000 0 0 []");
        // A relative size that is not a number reads as 10, while the relative size stays turned
        // on.
        QTest::newRow("not a number") << QByteArray("RelativeSize=1\nRelativeSizePercent=nan\n")
                                      << QStringLiteral("10 0 0 50 1 0 4 4 4 80000000 0 0 []");
    }
    void valuesBeyondTheirRangeAreForcedIn() {
        QFETCH(QByteArray, section);
        QFETCH(QString, expected);
        // Adds the section header and parses the bytes directly, without a file.
        const IniContent ini(QByteArray("[LayoutEffects]\n") + section);
        QCOMPARE(Describe(ReadLayoutEffects(ini).Effects), expected);
    }

    void lineBreaksSurviveOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "one"
                               << "one"
                               << "one";
        QTest::newRow("lines") << "a\nb"
                               << "a\\nb"
                               << "a\nb";
        // A CRLF pair counts as one break, and so does a lone CR.
        QTest::newRow("crlf and cr") << "a\r\nb\rc"
                                     << "a\\nb\\nc"
                                     << "a\nb\nc";
        QTest::newRow("backslashes") << "C:\\n\\"
                                     << "C:\\\\n\\\\"
                                     << "C:\\n\\";
        // Unicode line and paragraph separators also become \n, so they read back as plain
        // newlines, not as the original characters.
        QTest::newRow("separators") << QStringLiteral("a\u2028b\u2029c") << "a\\nb\\nc"
                                    << "a\nb\nc";
    }
    void lineBreaksSurviveOneLine() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, readBack);
        QCOMPARE(EscapeLineBreaks(text), escaped);
        // Unescaping starts from the escaped form, so each row checks both directions on its own.
        QCOMPARE(UnescapeLineBreaks(escaped), readBack);
        // A backslash before anything else stays as written.
        QCOMPARE(UnescapeLineBreaks(QStringLiteral("a\\tb\\")), QStringLiteral("a\\tb\\"));
    }

    // Files written before the layout and effects existed: they read as all
    // of them off, and the picture is drawn byte for byte as without them.
    void oldSettingsFilesDrawAsBefore_data() {
        QTest::addColumn<QByteArray>("file");
        // Empty bytes stand for a settings file that does not exist.
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("designed values") << QByteArray(kDesignedOptions);
        // A byte-order mark and a quoted text with braces in it.
        QTest::newRow("byte-order mark, text with braces")
            << (QByteArray("\xEF\xBB\xBF[Options]\nEdtString=\"  {file} {{n}} \"\nUDFontSize=40\n"
                           "SpinEdit6=15\nSpinEdit1=-20\n"));
        // Effect keys under sections other than LayoutEffects must not turn effects on. The
        // options section is in lower case and some of its values are in hex.
        QTest::newRow("hexadecimal, odd case, other sections") << QByteArray(
            "[other]\nTiled=1\nShadow=1\n[options]\nudfontsize=0x30\n"
            "UDInnerAlpha=0x80\nSpinEdit5=12\n[More]\nExpandVariables=1\n");
        QTest::newRow("mouse placement and texture flags")
            << QByteArray("[Options]\nCheckBox1=1\nCheckBox3=1\nUDBorderSize=9\nSpinEdit6=-30\n");
        // An unclosed header, an empty value, an empty key and a line with no equals sign.
        QTest::newRow("damaged lines")
            << QByteArray("[Options\nUDFontSize=\n=5\nEdtString\n[Options]\nEdtString=Old\n");
    }
    void oldSettingsFilesDrawAsBefore() {
        QFETCH(QByteArray, file);
        // Builds both the style and the render settings from the old file.
        const BatchStyle batch = StyleFromSettings(IniContent(file));
        QCOMPARE(Describe(batch.Settings.Effects), Describe(LayoutEffects{}));

        WatermarkStyle style = batch.Style;
        // Both draws use the same font, so only the effects differ between them.
        style.FontName = QStringLiteral("DejaVu Sans");
        RenderSettings plain = batch.Settings;
        // Default effects, set explicitly, for the draw without effects.
        plain.Effects = LayoutEffects{};
        QImage withEffects = Canvas();
        QImage without = Canvas();
        // An empty result means the draw succeeded.
        QVERIFY(!DrawWatermark(withEffects, style, batch.Settings));
        QVERIFY(!DrawWatermark(without, style, plain));
        QCOMPARE(withEffects, without);
        // Makes sure something was actually drawn, so the equality above is not just two untouched
        // canvases; the check is skipped when the text is empty.
        QVERIFY(without != Canvas() || style.WatermarkText.isEmpty());
    }
};

// Runs every private slot; each _data slot supplies the rows for the test of the same name.
QTEST_MAIN(TestLayoutEffectsSettings)
#include "test_layout_effects_settings.moc"
