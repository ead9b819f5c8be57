/*
 * Checks the watermark text variables from expansion through to the stamped picture. Source builds
 * a TextVariableSource with a fixed file name, size, position and date, plus EXIF encoded with
 * exiv2 or XMP written by hand. ExpandTextVariables turns typed text into an ExpandedText, whose
 * Cut flag marks text shortened to the limit. PrepareWatermarkText chooses between the one-line
 * and multi-line text, stores the expansion in the style and returns a note when the text was cut.
 * The later tests run whole files through MakeBatchPlan and StampFile and compare the written PNG
 * with DrawWatermark of the expected literal text, so the engine must draw exactly the expanded
 * string.
 */
#include <QtTest>
#include <exiv2/exiv2.hpp>

#include "core/batch/batch_plan.h"
#include "core/batch/shards.h"
#include "core/batch/stamp_file.h"
#include "core/image/picture_decoders.h"
#include "core/metadata/exiv2_door.h"
#include "core/watermark/metadata_values.h"
#include "core/watermark/render_watermark.h"
#include "core/watermark/text_variables.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// Serialises the tags in little-endian byte order into the raw form that Metadata.Exif holds, then
// copies it into a QByteArray.
QByteArray EncodedExif(const Exiv2::ExifData& data) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return QByteArray(reinterpret_cast<const char*>(blob.data()),
                      static_cast<qsizetype>(blob.size()));
}

QByteArray CameraExif() {
    PrepareExiv2();
    Exiv2::ExifData data;
    data["Exif.Image.Artist"] = std::string("Ann Example");
    data["Exif.Image.Copyright"] = std::string("(c) Ann Example");
    data["Exif.Image.Model"] = std::string("X100");
    data["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:01 10:11:12");
    return EncodedExif(data);
}

QByteArray ArtistExif(const QString& artist) {
    PrepareExiv2();
    Exiv2::ExifData data;
    // toStdString encodes the name as UTF-8 before exiv2 stores it.
    data["Exif.Image.Artist"] = artist.toStdString();
    return EncodedExif(data);
}

// XMP as many programs write it instead of EXIF: creator and rights only.
QByteArray CreatorXmp(const QString& creator = QStringLiteral("Bob Sample")) {
    return QByteArray(
               "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
               "<rdf:Description rdf:about=\"\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
               "<dc:creator><rdf:Seq><rdf:li>") +
           creator.toUtf8() +
           QByteArray(
               "</rdf:li></rdf:Seq></dc:creator>"
               "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">All rights Bob</rdf:li>"
               "<rdf:li xml:lang=\"de\">Alle Rechte Bob</rdf:li></rdf:Alt></dc:rights>"
               "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
}

// Selects the metadata Source attaches: EXIF and XMP, XMP only, none, malformed EXIF with unclosed
// XMP, or no file name at all.
enum class Meta { Camera, XmpOnly, Nothing, Damaged, NoFile };

TextVariableSource Source(Meta meta) {
    TextVariableSource source;
    // The name has extra dots and an upper-case extension. {file} keeps everything before the last
    // dot, "harbour.at.dawn", {ext} gives "JPG" as written without its dot, and {folder} gives
    // only "trip".
    source.FileName = QStringLiteral("/photos/trip/harbour.at.dawn.JPG");
    source.PictureSize = QSize(640, 480);
    source.Position = 7;
    // Today is fixed so that {date} expands the same on every run, and {n} gives Position, 7.
    source.Today = QDate(2026, 3, 4);
    switch (meta) {
        case Meta::Camera:
            source.Metadata.Exif = CameraExif();
            source.Metadata.Xmp = metadatafixtures::XmpPacket(1);
            break;
        case Meta::XmpOnly:
            source.Metadata.Xmp = CreatorXmp();
            break;
        case Meta::Damaged:
            // Malformed metadata; the damaged-metadata row expects it to give no value rather than
            // an error.
            source.Metadata.Exif = QByteArray("II*\0\x08\0\0\0\xff\xff garbage", 18);
            source.Metadata.Xmp = QByteArray("<x:xmpmeta>not closed");
            break;
        case Meta::NoFile:
            // Only the name is cleared, so {width} still gives 640 while the file variables give
            // nothing.
            source.FileName.clear();
            break;
        case Meta::Nothing:
            break;
    }
    return source;
}

// Pixels vary with x and y, so a text drawn out of place or wrongly changes the comparison. The
// modulo keeps each channel within 0 to 255.
QImage Gradient(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return picture;
}

}  // namespace

// The watermark text's variables: each one, the braces, and what happens to
// names that are unknown or have no value.
class TestTextVariables : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void expands_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("meta");
        QTest::addColumn<QString>("expected");
        // Rows are decoded as UTF-8 so that they can hold non-ASCII text, such as the sign in
        // "sentence".
        const auto row = [](const char* name, const char* text, Meta meta, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << int(meta)
                                << QString::fromUtf8(expected);
        };
        row("file", "{file}", Meta::Camera, "harbour.at.dawn");
        row("ext", "{ext}", Meta::Camera, "JPG");
        row("folder", "{folder}", Meta::Camera, "trip");
        // With no format, or an empty one, {date} gives yyyy-MM-dd, here 2026-03-04.
        row("date", "{date}", Meta::Camera, "2026-03-04");
        row("date format", "{date:dd.MM.yyyy}", Meta::Camera, "04.03.2026");
        row("date month name", "{date:d MMMM yyyy}", Meta::Camera, "4 March 2026");
        row("date empty format", "{date:}", Meta::Camera, "2026-03-04");
        row("artist", "{exif:Artist}", Meta::Camera, "Ann Example");
        row("copyright", "{exif:Copyright}", Meta::Camera, "(c) Ann Example");
        row("date taken", "{exif:DateTimeOriginal}", Meta::Camera, "2024:05:01 10:11:12");
        row("any tag by name", "{exif:Model}", Meta::Camera, "X100");
        row("any tag by key", "{exif:Exif.Image.Model}", Meta::Camera, "X100");
        row("xmp by key", "{exif:Xmp.dc.title}", Meta::Camera, "Harbour at dawn");
        row("artist from xmp", "{exif:Artist}", Meta::XmpOnly, "Bob Sample");
        row("copyright from xmp", "{exif:Copyright}", Meta::XmpOnly, "All rights Bob");
        row("width", "{width}", Meta::Camera, "640");
        row("height", "{height}", Meta::Camera, "480");
        row("position", "{n}", Meta::Camera, "7");
        row("line break", "a{br}b", Meta::Camera, "a\nb");
        // A doubled brace stands for one literal brace. So "{{{file}}}" reads as an escaped brace,
        // the variable and another escaped brace.
        row("braces", "{{file}} }} {{", Meta::Camera, "{file} } {");
        row("brace around a variable", "{{{file}}}", Meta::Camera, "{harbour.at.dawn}");
        row("sentence", "\xc2\xa9 {exif:Artist}, {date:yyyy} #{n}", Meta::Camera,
            "\xc2\xa9 Ann Example, 2026 #7");
        // Known, but without a value: nothing.
        row("tag not in the file", "[{exif:ISOSpeedRatings}]", Meta::Camera, "[]");
        row("artist without metadata", "[{exif:Artist}]", Meta::Nothing, "[]");
        row("damaged metadata", "[{exif:Artist}{exif:Xmp.dc.title}]", Meta::Damaged, "[]");
        row("no file", "[{file}{ext}{folder}]{width}", Meta::NoFile, "[]640");
        // Unknown: shown as written.
        row("unknown name", "{colour}", Meta::Camera, "{colour}");
        row("names are case-sensitive", "{FILE}", Meta::Camera, "{FILE}");
        row("unknown tag", "{exif:NoSuchTag}", Meta::Camera, "{exif:NoSuchTag}");
        row("unknown full key", "{exif:Exif.Image.Nope}", Meta::Camera, "{exif:Exif.Image.Nope}");
        row("empty tag", "{exif:}", Meta::Camera, "{exif:}");
        row("empty name", "{}", Meta::Camera, "{}");
        row("not closed", "{file", Meta::Camera, "{file");
        row("lone closing brace", "a}b", Meta::Camera, "a}b");
        // An opening brace with no close before the next brace is kept as text, and scanning
        // resumes there, so "{a{n}" keeps "{a" and expands {n} to 7.
        row("opened twice", "{a{n}", Meta::Camera, "{a7");
    }
    void expands() {
        QFETCH(QString, text);
        QFETCH(int, meta);
        QFETCH(QString, expected);
        const ExpandedText expanded = ExpandTextVariables(text, Source(Meta(meta)));
        QCOMPARE(expanded.Text, expected);
        // No row comes near the limit, so none is cut.
        QVERIFY(!expanded.Cut);
    }

    // Each unknown name is listed once, where it first appears. Escaped braces and known names,
    // {date:yy} among them, are not listed.
    void unknownNamesAreListedOnceInOrder() {
        QCOMPARE(UnknownTextVariables(QStringLiteral(
                     "{a} {file} {a} {exif:Nope} {{b}} {exif:Artist} {date:yy} {n}")),
                 (QStringList{"{a}", "{exif:Nope}"}));
        QVERIFY(UnknownTextVariables(QStringLiteral("plain {{text}}")).isEmpty());
    }

    // Multi-line text is used only when it is selected and not empty. Otherwise the one-line style
    // text "{n} one" is used, and a one-line row ignores "x\ny".
    void textInUse_data() {
        QTest::addColumn<bool>("useMultiLine");
        QTest::addColumn<QString>("multiLine");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one line, literal") << false << "x\ny" << false << "{n} one";
        QTest::newRow("one line, expanded") << false << "x\ny" << true << "7 one";
        QTest::newRow("multi-line") << true << "{n}\nsecond" << false << "{n}\nsecond";
        QTest::newRow("multi-line expanded") << true << "{n}\nsecond" << true << "7\nsecond";
        QTest::newRow("multi-line empty") << true << "" << true << "7 one";
    }
    void textInUse() {
        QFETCH(bool, useMultiLine);
        QFETCH(QString, multiLine);
        QFETCH(bool, expand);
        QFETCH(QString, expected);
        WatermarkStyle style = testutils::designedStyle(QStringLiteral("{n} one"));
        RenderSettings settings;
        settings.Effects.UseMultiLineText = useMultiLine;
        settings.Effects.MultiLineText = multiLine;
        settings.Effects.ExpandVariables = expand;
        QCOMPARE(WatermarkTextFor(style, settings.Effects, Source(Meta::Camera)).Text, expected);
        // PrepareWatermarkText stores the chosen text, expanded if asked, in style.WatermarkText
        // and switches the multi-line text off and empties it, so later steps see a single text.
        // The empty return means nothing was cut.
        QCOMPARE(PrepareWatermarkText(style, settings, Source(Meta::Camera)), QString());
        QCOMPARE(style.WatermarkText, expected);
        QVERIFY(!settings.Effects.UseMultiLineText);
        QVERIFY(settings.Effects.MultiLineText.isEmpty());
    }

    // The text with its variables filled in obeys the typed text's limit: a
    // long value is cut there, never inside a surrogate pair, however many
    // variables make it long, and the render is told with a note naming the
    // file.
    void aLongExpansionIsCutAtTheLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<bool>("inXmp");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cut");
        const QString longName(5000, QLatin1Char('A'));
        // The limit is 2047 UTF-16 units.
        const QString limit(2047, QLatin1Char('A'));
        QTest::newRow("a long artist") << "{exif:Artist}" << longName << false << limit << true;
        QTest::newRow("a long artist in xmp")
            << "{exif:Artist}" << longName << true << limit << true;
        // "by " takes 3 of the 2047 units, leaving 2044 for the artist, and the "!" after it is
        // lost.
        QTest::newRow("text around a long value")
            << "by {exif:Artist}!" << longName << false << "by " + limit.left(2044) << true;
        // 3 plus 2044 is exactly 2047, so nothing is cut and Cut stays false.
        QTest::newRow("exactly the limit")
            << "by {exif:Artist}" << limit.left(2044) << false << "by " + limit.left(2044) << false;
        // The pair would fill units 2047 and 2048. Rather than keep half of it, the cut falls
        // after unit 2046.
        QTest::newRow("a surrogate pair across the limit")
            << "{exif:Artist}" << limit.left(2046) + QString::fromUtf8("\xf0\x9f\x98\x80") + "B"
            << false << limit.left(2046) << true;
        // Each "{file} " expands to 16 characters, so 290 of them give 4640, cut to 2047. The
        // limit therefore applies to the whole expansion, not to each value.
        QTest::newRow("many short values")
            << QStringLiteral("{file} ").repeated(290) << "Ann" << false
            << QStringLiteral("harbour.at.dawn ").repeated(290).left(2047) << true;
    }
    void aLongExpansionIsCutAtTheLimit() {
        QFETCH(QString, text);
        QFETCH(QString, artist);
        QFETCH(bool, inXmp);
        QFETCH(QString, expected);
        QFETCH(bool, cut);
        // Meta::Nothing keeps the file name, so {file} and TextCutNote still have a name to use.
        TextVariableSource source = Source(Meta::Nothing);
        if (inXmp) {
            source.Metadata.Xmp = CreatorXmp(artist);
        } else {
            source.Metadata.Exif = ArtistExif(artist);
        }
        const ExpandedText expanded = ExpandTextVariables(text, source);
        QCOMPARE(expanded.Text, expected);
        QCOMPARE(expanded.Cut, cut);

        WatermarkStyle style = testutils::designedStyle(text);
        RenderSettings settings;
        settings.Effects.ExpandVariables = true;
        QCOMPARE(PrepareWatermarkText(style, settings, source),
                 cut ? TextCutNote(source.FileName) : QString());
        QCOMPARE(style.WatermarkText, expected);
    }

    // A value is read only as far as the room left: a 60 kB maker note gives
    // the start of what exiv2 prints for it, not the whole print.
    void aValueIsReadOnlyAsFarAsTheRoomLeft_data() {
        QTest::addColumn<int>("room");
        QTest::newRow("one character") << 1;
        QTest::newRow("a hundred") << 100;
        QTest::newRow("the whole limit") << 2048;
    }
    // A 60000-byte maker note prints as more than 100000 characters. ExifValue stops soon after
    // the room asked and returns a prefix of that print, longer than the room but at most 3 *
    // (room + 2) characters; a room of 100 gives 101 to 306.
    void aValueIsReadOnlyAsFarAsTheRoomLeft() {
        QFETCH(int, room);
        PrepareExiv2();
        Exiv2::ExifData data;
        Exiv2::DataValue note(Exiv2::undefined);
        std::vector<Exiv2::byte> bytes(60000);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<Exiv2::byte>(i * 7);
        note.read(bytes.data(), static_cast<long>(bytes.size()));
        data.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &note);
        // The full print is made by exiv2 directly, to compare the prefix against.
        const QString whole = QString::fromStdString(data.begin()->print(&data));
        const QString read =
            ExifValue(EncodedExif(data), KeysFor(QStringLiteral("MakerNote")).Exif, room);
        QVERIFY(read.size() > room);
        QVERIFY(read.size() <= 3 * (room + 2));
        QVERIFY(whole.size() > 100000);
        QCOMPARE(read, whole.left(read.size()));
    }

    // A file whose text was cut is stamped with the cut text, and its
    // outcome carries the note for the front end to show, in the re-encode
    // and in the DCT-domain stamp alike.
    void aCutTextIsNotedInTheOutcome_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("jpeg");
        // Format 3 with Reencode writes a PNG, while format 0 with Exact stamps the JPEG in the
        // DCT domain.
        QTest::newRow("re-encoded png") << 3 << int(JpegResults::Reencode);
        QTest::newRow("jpeg stamped in blocks") << 0 << int(JpegResults::Exact);
    }
    void aCutTextIsNotedInTheOutcome() {
        QFETCH(int, format);
        QFETCH(int, jpeg);
        testutils::Sandbox sandbox;
        // Digits, so that the part the picture shows differs with the cut.
        // The picture is wide enough that the cut text's lines take less than
        // half of it, which the DCT-domain modes stamp in blocks.
        const QString artist = QStringLiteral("0123456789").repeated(500);
        const QString source = sandbox.write(
            QStringLiteral("long.jpg"),
            metadatafixtures::WithSegments(testutils::libjpegBytes(Gradient(1200, 640)),
                                           {metadatafixtures::ExifSegment(ArtistExif(artist))}));
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("{exif:Artist}"));
        job.Style.FontSize = 10;
        job.Settings.Effects.ExpandVariables = true;
        job.FormatIndex = format;
        job.MakeBackup = true;
        job.Jpeg = JpegResults(jpeg);
        const BatchPlan plan = MakeBatchPlan({source}, job.FormatIndex, job.MakeBackup, nullptr);

        const StampOutcome outcome = StampFile(plan.Files[0], job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem->Text()));
        // An empty JpegFallback means the exact mode did not fall back to re-encoding.
        QCOMPARE(outcome.JpegFallback, QString());
        QCOMPARE(outcome.Warning, TextCutNote(source));
        // Only the PNG output is compared pixel for pixel; the DCT-domain output is checked by its
        // outcome alone.
        if (job.Jpeg != JpegResults::Reencode) return;
        QImage expected = LoadDecodedPicture(source)->Pixels;
        WatermarkStyle literal = job.Style;
        // The expected picture is drawn from the first 2047 digits, the text the cut expansion
        // must equal.
        literal.WatermarkText = artist.left(2047);
        // DrawWatermark gives a false value on success.
        QVERIFY(!DrawWatermark(expected, literal, RenderSettings{}));
        const QImage written(sandbox.path(QStringLiteral("long_wtm.png")));
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }

    // {n} counts in the whole job's input order, so a shard gives each file
    // the number an unsharded run gives it.
    void positionsFollowInputOrderAcrossShards() {
        testutils::Sandbox sandbox;
        QStringList sources;
        // Only paths are planned, so the files need not exist.
        for (int i = 0; i < 6; ++i) sources << sandbox.path(QStringLiteral("p%1.jpg").arg(i));
        const BatchPlan plan = MakeBatchPlan(sources, 0, true, nullptr);
        // Positions are one-based and follow the input order.
        for (int i = 0; i < plan.Files.size(); ++i) QCOMPARE(plan.Files[i].Position, i + 1);
        QHash<QString, int> seen;
        // Three shards of one plan must together give each of the six files its unsharded
        // position.
        for (int index = 0; index < 3; ++index) {
            for (const PlannedFile& file : SelectShard(plan, Shard{index, 3}).Files)
                seen.insert(file.Source, file.Position);
        }
        // A file seen twice would be overwritten in seen, and a missing one would lower its size,
        // so six entries means every file was seen.
        QCOMPARE(seen.size(), sources.size());
        for (int i = 0; i < sources.size(); ++i) QCOMPARE(seen.value(sources[i]), i + 1);
    }

    // The engine draws exactly the expanded text, and without expansion
    // exactly the text as written.
    void engineDrawsTheTextForEachFile_data() {
        QTest::addColumn<bool>("expand");
        QTest::addColumn<QString>("drawnForSecond");
        // For b.jpg, the second of two 200 by 120 pictures, {file} is b, {ext} is jpg and {n} is
        // 2.
        QTest::newRow("expanded") << true << "b.jpg 2 200x120";
        QTest::newRow("as written") << false << "{file}.{ext} {n} {width}x{height}";
    }
    void engineDrawsTheTextForEachFile() {
        QFETCH(bool, expand);
        QFETCH(QString, drawnForSecond);
        testutils::Sandbox sandbox;
        const QStringList sources{sandbox.path(QStringLiteral("a.jpg")),
                                  sandbox.path(QStringLiteral("b.jpg"))};
        for (const QString& source : sources) QVERIFY(Gradient(200, 120).save(source, "JPG", 95));
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("{file}.{ext} {n} {width}x{height}"));
        job.Style.FontSize = 20;
        job.Settings.Effects.ExpandVariables = expand;
        job.FormatIndex = 3;  // png: compared pixel for pixel
        job.MakeBackup = true;
        const BatchPlan plan = MakeBatchPlan(sources, job.FormatIndex, job.MakeBackup, nullptr);
        // Stamping both files keeps b.jpg second in the plan, so it gets position 2.
        for (const PlannedFile& file : plan.Files) QVERIFY(StampFile(file, job).Succeeded());

        QImage expected = LoadDecodedPicture(sources[1])->Pixels;
        WatermarkStyle literal = job.Style;
        literal.WatermarkText = drawnForSecond;
        QVERIFY(!DrawWatermark(expected, literal, RenderSettings{}));
        // The output name is the source stem with _wtm and the PNG extension.
        const QImage written(sandbox.path(QStringLiteral("b_wtm.png")));
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(TestTextVariables)
#include "test_text_variables.moc"
