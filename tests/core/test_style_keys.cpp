/*
 * Checks how the style values and batch dialog choices that the settings file keeps beside the
 * controls are written and read back. Round trips write through IniWrites into a sandbox file with
 * Written, then parse what is read from disk with ReadStyleKeys or ReadBatchDialogChoices. Other
 * tests build IniContent straight from bytes to feed in old files and values that are out of range
 * or not numbers. Reads give optionals, so a missing or rejected key stays distinct from one
 * stored empty. Further tests cover the tag mapping of the rendering modes, how a kept texture is
 * restored against the disk, and which font the window starts with.
 */
#include <QtTest>

#include "core/settings/batch_dialog_keys.h"
#include "core/settings/ini_file.h"
#include "core/settings/render_tags.h"
#include "core/settings/stored_style.h"
#include "core/settings/style_keys.h"
#include "core/watermark/font_list.h"
#include "testutils.h"

using namespace marquetta;

// Lets std::optional<QString> serve as a QTest data column, as textureComesBackAsItWas_data needs.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A file as the window wrote it before it kept anything beyond its controls.
const QByteArray kOldFile =
    "[Options]\nUDBorderAlpha=255\nUDBorderRed=50\nUDBorderGreen=51\nUDBorderBlue=142\n"
    "UDInnerAlpha=255\nUDInnerRed=170\nUDInnerGreen=196\nUDInnerBlue=227\nEdtString=Old\n"
    "UDFontSize=40\nUDBorderSize=2\nSpinEdit6=0\nSpinEdit2=255\nSpinEdit3=255\nSpinEdit4=255\n"
    "CheckBox1=0\nSpinEdit1=0\nSpinEdit5=0\nCheckBox2=0\nCheckBox3=1\nPath=/tmp\n";

// Writes one settings file through the callback, commits it and returns what a fresh read of that
// file sees, so each round trip passes through the real bytes on disk. A true result from Commit
// means the write failed, and that fails the running test.
IniContent Written(const testutils::Sandbox& sandbox, const std::function<void(IniWrites&)>& fill) {
    const QString file = sandbox.path(QStringLiteral("kept.ini"));
    IniWrites writes(file);
    fill(writes);
    if (writes.Commit()) QTest::qFail("the settings file cannot be written", __FILE__, __LINE__);
    return IniContent::FromFile(file);
}

}  // namespace

// The style and dialog values the settings file keeps beside the controls.
class TestStyleKeys : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The rows use each placement value 0 to 2 and all three quality and smoothing modes. Their
    // texture paths hold spaces, quotes, leading and trailing blanks and a non-ASCII letter, and
    // each must come back unchanged.
    void everyStyleKeyRoundTrips_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("horz");
        QTest::addColumn<int>("vert");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<QString>("texture");
        QTest::newRow("start values")
            << "Liberation Sans" << 1 << 1 << int(CompositingQualityHighQuality)
            << int(SmoothingModeAntiAlias) << "";
        QTest::newRow("low, none, top-left")
            << "DejaVu Sans" << 0 << 0 << int(CompositingQualityHighSpeed) << int(SmoothingModeNone)
            << "/photos/tex ture.png";
        QTest::newRow("medium, high, bottom-right")
            << "Default" << 2 << 2 << int(CompositingQualityAssumeLinear)
            << int(SmoothingModeHighQuality) << "  /quoted \"name\".bmp ";
        // An empty font name is stored and read back as a present empty string, not as a missing
        // key.
        QTest::newRow("no font selected")
            << "" << 2 << 0 << int(CompositingQualityHighQuality) << int(SmoothingModeNone)
            << QString::fromUtf8("/ü/t.jpg");
    }
    void everyStyleKeyRoundTrips() {
        QFETCH(QString, font);
        QFETCH(int, horz);
        QFETCH(int, vert);
        QFETCH(int, quality);
        QFETCH(int, smoothing);
        QFETCH(QString, texture);
        testutils::Sandbox sandbox;
        const StyleKeys keys{font, Placement{horz, vert}, quality, smoothing, texture};
        const StoredStyleKeys read =
            ReadStyleKeys(Written(sandbox, [&](IniWrites& w) { WriteStyleKeys(w, keys); }));
        QCOMPARE(read.FontName, std::optional<QString>(font));
        // QVERIFY leaves the test when Cell is empty, so the next lines never dereference an empty
        // optional.
        QVERIFY(read.Cell);
        QCOMPARE(read.Cell->Horz, horz);
        QCOMPARE(read.Cell->Vert, vert);
        QCOMPARE(read.RenderQuality, std::optional<std::int32_t>(quality));
        QCOMPARE(read.RenderSmoothing, std::optional<std::int32_t>(smoothing));
        QCOMPARE(read.TextureFileName, std::optional<QString>(texture));
    }

    // Pins the exact bytes. All keys go into [Options] in the order written, modes are stored as
    // their tags, and booleans are stored as 0 or 1. For example CompositingQualityAssumeLinear is
    // written as RenderQuality=2 and SmoothingModeNone as RenderSmoothing=1, while {4, true,
    // false} becomes BatchFormat=4, BatchRandomPlacement=1 and BatchBackup=0.
    void keysAreWrittenUnderTheirNames() {
        testutils::Sandbox sandbox;
        IniWrites writes(sandbox.path(QStringLiteral("kept.ini")));
        WriteStyleKeys(
            writes, {QStringLiteral("DejaVu Sans"), Placement{0, 2}, CompositingQualityAssumeLinear,
                     SmoothingModeNone, QStringLiteral("/t.png")});
        WriteBatchDialogChoices(writes, {4, true, false});
        QVERIFY(!writes.Commit());
        QCOMPARE(testutils::readAll(sandbox.path(QStringLiteral("kept.ini"))),
                 QByteArray("[Options]\nFontName=DejaVu Sans\nHorzPlacement=0\nVertPlacement=2\n"
                            "RenderQuality=2\nRenderSmoothing=1\nTextureFile=/t.png\n"
                            "BatchFormat=4\nBatchRandomPlacement=1\nBatchBackup=0\n"));
    }

    // A file from before these keys holds none of them: every value keeps the
    // window's start value, and the batch style is exactly the one such a file
    // always gave.
    void oldFileHoldsNoneOfTheKeys() {
        const IniContent old(kOldFile);
        const StoredStyleKeys read = ReadStyleKeys(old);
        QVERIFY(!read.FontName);
        QVERIFY(!read.Cell);
        QVERIFY(!read.RenderQuality);
        QVERIFY(!read.RenderSmoothing);
        QVERIFY(!read.TextureFileName);

        // With no batch keys the dialog opens on format 0 with both boxes unchecked.
        const BatchDialogChoices choices = ReadBatchDialogChoices(old);
        QCOMPARE(choices.FormatIndex, 0);
        QVERIFY(!choices.RandomPlacement);
        QVERIFY(!choices.MakeBackup);

        // The old controls are combined with the missing new keys. The text comes from EdtString
        // and the font stays empty, while quality, smoothing and both placements fall back to high
        // quality, anti-aliasing and the centre cell.
        const BatchStyle batch = StyleFromSettings(old);
        QCOMPARE(batch.Style.WatermarkText, QStringLiteral("Old"));
        QVERIFY(batch.Style.FontName.isEmpty());
        QCOMPARE(batch.Style.RenderQuality, CompositingQualityHighQuality);
        QCOMPARE(batch.Style.RenderSmoothing, SmoothingModeAntiAlias);
        QCOMPARE(batch.Settings.HorzPlacement, int(StringAlignmentCenter));
        QCOMPARE(batch.Settings.VertPlacement, int(StringAlignmentCenter));
        // "Use texture fill" checked without a kept texture: a solid fill.
        QVERIFY(batch.Settings.TextureFileName.isEmpty());
        QVERIFY(!batch.Settings.Texture);
    }

    // Each row reads as absent: placements outside 0 to 2, tags outside 1 to 3, and values that
    // are empty or not numbers.
    void valuesNoWindowOffersReadAsMissing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("placement beyond the grid")
            << QByteArray("[Options]\nHorzPlacement=3\nVertPlacement=1\n");
        QTest::newRow("negative placement")
            << QByteArray("[Options]\nHorzPlacement=1\nVertPlacement=-1\n");
        // VertPlacement is missing, so a valid HorzPlacement alone still leaves Cell empty,
        // because a cell needs both coordinates.
        QTest::newRow("half a cell") << QByteArray("[Options]\nHorzPlacement=2\n");
        QTest::newRow("tags beyond the menus")
            << QByteArray("[Options]\nRenderQuality=0\nRenderSmoothing=4\n");
        QTest::newRow("no numbers")
            << QByteArray("[Options]\nRenderQuality=high\nRenderSmoothing=\nHorzPlacement=x\n");
    }
    void valuesNoWindowOffersReadAsMissing() {
        QFETCH(QByteArray, file);
        const StoredStyleKeys read = ReadStyleKeys(IniContent(file));
        QVERIFY(!read.Cell);
        QVERIFY(!read.RenderQuality);
        QVERIFY(!read.RenderSmoothing);
    }

    void tagsAndModesMatch() {
        // The readers accept only tags 1 to 3, so checking each tag both ways covers the whole
        // mapping.
        for (int tag = 1; tag <= 3; ++tag) {
            QCOMPARE(TagOfCompositingQuality(CompositingQualityFromTag(tag)), tag);
            QCOMPARE(TagOfSmoothingMode(SmoothingModeFromTag(tag)), tag);
        }
    }

    void batchDialogChoicesRoundTrip_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("random");
        QTest::addColumn<bool>("backup");
        // Format 0 to 4. Random is set for even formats and backup for formats above 2, so format
        // 3 gives false and true, and all four pairs of the two flags occur.
        for (int format = 0; format < 5; ++format) {
            QTest::addRow("format %d", format) << format << (format % 2 == 0) << (format > 2);
        }
    }
    void batchDialogChoicesRoundTrip() {
        QFETCH(int, format);
        QFETCH(bool, random);
        QFETCH(bool, backup);
        testutils::Sandbox sandbox;
        const BatchDialogChoices read = ReadBatchDialogChoices(Written(sandbox, [&](IniWrites& w) {
            WriteBatchDialogChoices(w, {format, random, backup});
        }));
        QCOMPARE(read.FormatIndex, format);
        QCOMPARE(read.RandomPlacement, random);
        QCOMPARE(read.MakeBackup, backup);
    }

    // Values outside the list, negative values and words all read as format 0. A 0x prefix is read
    // as hexadecimal: 0x3 is 3 and kept, while 0x10 is 16, beyond the list. 7 is kept and 8 is
    // not.
    void formatTheListDoesNotHoldIsTheStartFormat() {
        for (const QByteArray value : {"8", "-1", "0x10", "pdf"}) {
            const BatchDialogChoices read =
                ReadBatchDialogChoices(IniContent("[Options]\nBatchFormat=" + value + "\n"));
            QCOMPARE(read.FormatIndex, 0);
        }
        QCOMPARE(ReadBatchDialogChoices(IniContent("[Options]\nBatchFormat=0x3\n")).FormatIndex, 3);
        // The formats added after the first five are stored after them.
        QCOMPARE(ReadBatchDialogChoices(IniContent("[Options]\nBatchFormat=7\n")).FormatIndex, 7);
    }

    // The box comes back as it was with its texture; a texture that is gone
    // gives an unchecked box and the solid fill.
    void textureComesBackAsItWas_data() {
        // Paths are written as placeholders and resolved in the sandbox at run time. With no kept
        // path, the box comes back exactly as stored and no file is given.
        QTest::addColumn<bool>("checked");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("expectChecked");
        QTest::addColumn<QString>("expectFile");
        const QString present = QStringLiteral("<texture>");
        QTest::newRow("old file, checked") << true << std::optional<QString>() << true << "";
        QTest::newRow("old file, unchecked") << false << std::optional<QString>() << false << "";
        QTest::newRow("kept texture") << true << std::optional<QString>(present) << true << present;
        QTest::newRow("kept texture, box unchecked")
            << false << std::optional<QString>(present) << false << "";
        // A checked box whose kept path is empty stays checked with no file, unlike a path that no
        // longer names a file.
        QTest::newRow("checked before a texture was chosen")
            << true << std::optional<QString>(QString()) << true << "";
        QTest::newRow("texture gone")
            << true << std::optional<QString>(QStringLiteral("<gone>")) << false << "";
        QTest::newRow("texture is a folder")
            << true << std::optional<QString>(QStringLiteral("<folder>")) << false << "";
    }
    void textureComesBackAsItWas() {
        QFETCH(bool, checked);
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, expectChecked);
        QFETCH(QString, expectFile);
        testutils::Sandbox sandbox;
        // The content is not a picture, so the rows that keep this texture show that
        // RestoreTexture accepts a file it could not decode.
        const QString texture = sandbox.write(QStringLiteral("t.png"), "not read here");
        // Maps each placeholder to a sandbox path: <gone> names a file never created and <folder>
        // the sandbox directory itself. An empty expected name stays empty.
        const auto resolve = [&](QString name) {
            return name.replace(QStringLiteral("<texture>"), texture)
                .replace(QStringLiteral("<gone>"), sandbox.path(QStringLiteral("gone.png")))
                .replace(QStringLiteral("<folder>"), sandbox.path());
        };
        if (stored) stored = resolve(*stored);
        const RestoredTexture restored = RestoreTexture(checked, stored);
        QCOMPARE(restored.Checked, expectChecked);
        QCOMPARE(restored.FileName, resolve(expectFile));
    }

    // A kept name matches a listed family regardless of case and comes back in the list's
    // spelling, so "liberation SERIF" gives "Liberation Serif". A name that is unlisted, empty or
    // absent falls back to PreferredFontName of the same list.
    void startFontIsTheKeptOneWhenListed() {
        const QStringList names{QStringLiteral("Default"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("Liberation Serif")};
        QCOMPARE(StartFontName(names, QStringLiteral("liberation SERIF")),
                 QStringLiteral("Liberation Serif"));
        QCOMPARE(StartFontName(names, QStringLiteral("Default")), QStringLiteral("Default"));
        const QString preferred = PreferredFontName(names);
        QCOMPARE(StartFontName(names, QStringLiteral("No Such Family")), preferred);
        QCOMPARE(StartFontName(names, QString()), preferred);
        QCOMPARE(StartFontName(names, std::nullopt), preferred);
    }
};

QTEST_MAIN(TestStyleKeys)
#include "test_style_keys.moc"
