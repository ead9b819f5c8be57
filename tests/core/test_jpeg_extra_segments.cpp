/*
 * Checks that extra segments in a source JPEG survive stamping into each JPEG result kind and into
 * a PDF's embedded JPEG. Helpers build the segments byte by byte: a Ducky APP12 segment, XMP
 * packets, and an extended XMP packet cut into APP1 chunks named by its MD5 GUID. WithSegments
 * puts them into a libjpeg picture, MakeBatchPlan and StampFile stamp it, and exiftool reads tags
 * back from the source and the result. The test case is skipped when exiftool cannot be found,
 * because every check compares exiftool's output.
 */
#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/stamp_file.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

Q_DECLARE_METATYPE(JpegResults)
Q_DECLARE_METATYPE(BatchFormat)

namespace {

// The APP12 marker code, which holds the Ducky segment.
constexpr int kApp12 = 0xEC;

// Writes the low `count` bytes of `value`, most significant first, and drops any higher bytes:
// BigEndian(60, 4) gives 00 00 00 3C, and BigEndian(0x12345, 2) gives 23 45.
QByteArray BigEndian(quint32 value, int count) {
    QByteArray bytes;
    for (int i = count - 1; i >= 0; --i) bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Photoshop's "Save for Web" segment: records of a tag, a length and data;
// the comment and the copyright as a character count and UCS-2 text.
Segment DuckySegment() {
    // A text record's data is a 4-byte count of UTF-16 code units, then each unit as two
    // big-endian bytes; "Boats at dawn" gives a count of 13 and then 26 bytes.
    const auto text = [](const QString& value) {
        QByteArray bytes = BigEndian(quint32(value.size()), 4);
        for (const QChar c : value) bytes += BigEndian(c.unicode(), 2);
        return bytes;
    };
    // Each record is a 2-byte tag, a 2-byte data length and the data. The two zero bytes after the
    // third record end the list.
    const auto record = [](int tag, const QByteArray& data) {
        return BigEndian(quint32(tag), 2) + BigEndian(quint32(data.size()), 2) + data;
    };
    return {kApp12, QByteArray("Ducky") + record(1, BigEndian(60, 4)) +
                        record(2, text(QStringLiteral("Boats at dawn"))) +
                        record(3, text(QStringLiteral("\u00A9 Ada Lovelace"))) + BigEndian(0, 2)};
}

// An XMP packet with `properties` (attributes of its one description) and,
// when `guid` is given, the note that names its extension.
QByteArray Packet(const QByteArray& properties, const QByteArray& guid = QByteArray()) {
    // Only a non-empty guid adds xmpNote:HasExtendedXMP, so the extension packet, which is built
    // without one, names no further extension.
    QByteArray note;
    if (!guid.isEmpty()) note = " xmpNote:HasExtendedXMP=\"" + guid + "\"";
    // The description closes itself, so `properties` must be attribute text with quoted values; a
    // double quote inside a value would break the packet.
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
           "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
           "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
           "xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\"" +
           note + " " + properties + "/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// Gives 32 uppercase hex digits. The main packet's note and every chunk carry this value, so an
// extension whose bytes change gets a different GUID.
QByteArray Guid(const QByteArray& extension) {
    return QCryptographicHash::hash(extension, QCryptographicHash::Md5).toHex().toUpper();
}

// The extension's APP1 segments: the namespace, the GUID, the whole length,
// this chunk's offset and its bytes, `chunk` bytes each.
QList<Segment> ExtensionSegments(const QByteArray& extension, qsizetype chunk) {
    // Chunks start at offsets 0, chunk, 2*chunk and so on, and the last chunk may be shorter. An
    // empty extension gives no segments.
    QList<Segment> segments;
    for (qsizetype at = 0; at < extension.size(); at += chunk) {
        // The namespace has an explicit length of 35, so its terminating zero byte is kept. Each
        // chunk repeats the whole length and gives its own offset, which is how a reader puts the
        // chunks back together.
        segments << Segment{kApp1, QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) +
                                       Guid(extension) + BigEndian(quint32(extension.size()), 4) +
                                       BigEndian(quint32(at), 4) + extension.mid(at, chunk)};
    }
    return segments;
}

QString RunExiftool(const QStringList& arguments) {
    // Returns only the trimmed standard output. If exiftool fails to start or runs past 30
    // seconds, the result is whatever output was read, so a check fails on its value instead of
    // hanging.
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString ExiftoolValue(const QString& path, const QString& tag) {
    // -s3 prints the bare value, and -n prints numbers unformatted, so orientation compares as
    // "1".
    return RunExiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QLatin1Char('-') + tag, path});
}

// The bytes of the JPEG embedded in a one-page PDF.
QByteArray EmbeddedJpeg(const QByteArray& pdf) {
    // Takes the bytes after the first "stream\n" that follows /DCTDecode; the 7 skips that keyword
    // and its newline. This relies on a single DCT image and a bare newline after the keyword.
    const qsizetype start = pdf.indexOf("stream\n", pdf.indexOf("/DCTDecode")) + 7;
    const qsizetype end = pdf.indexOf("endstream", start);
    return pdf.mid(start, end - start);
}

struct Stamped {
    // For a PDF, this path holds the JPEG cut from the PDF's stream, not the PDF itself.
    QString result;  // the file a reader sees: a PDF's embedded JPEG written out
    QString warning;
};

Stamped Stamp(testutils::Sandbox& sandbox, const QString& source, BatchFormat format,
              JpegResults jpeg) {
    // Builds a one-file plan in the chosen format and stamps it with the Mark style.
    StampJob job;
    job.Style = testutils::designedStyle(QStringLiteral("Mark"));
    job.FormatIndex = static_cast<int>(format);
    job.Jpeg = jpeg;
    job.MakeBackup = true;
    const BatchPlan plan = MakeBatchPlan({source}, job.FormatIndex, true, nullptr);
    const StampOutcome outcome = StampFile(plan.Files[0], job);
    // A failure is logged and gives an empty result, so tests check isEmpty before they read any
    // tags.
    if (!outcome.Succeeded()) {
        qWarning("%s", qPrintable(outcome.Problem->Text()));
        return {};
    }
    if (format != BatchFormat::Pdf) return {outcome.Written.last(), outcome.Warning};
    // The PDF is opened as a_wtm.pdf, which matches only because every test names its source
    // a.jpg.
    const QByteArray pdf = testutils::readAll(sandbox.path(QStringLiteral("a_wtm.pdf")));
    return {sandbox.write(QStringLiteral("embedded.jpg"), EmbeddedJpeg(pdf)), outcome.Warning};
}

struct JpegResultKind {
    const char* name;
    BatchFormat format;
    JpegResults jpeg;
};
// Every JPEG-result test runs once per kind: the three JPEG result modes, plus a PDF, which is
// only re-encoded.
constexpr JpegResultKind kJpegResults[] = {
    {"JPEG re-encoded", BatchFormat::Jpg, JpegResults::Reencode},
    {"JPEG exact", BatchFormat::Jpg, JpegResults::Exact},
    {"JPEG keep quality", BatchFormat::Jpg, JpegResults::KeepQuality},
    {"PDF re-encoded", BatchFormat::Pdf, JpegResults::Reencode},
};

void AddJpegResultRows() {
    QTest::addColumn<BatchFormat>("format");
    QTest::addColumn<JpegResults>("jpeg");
    for (const JpegResultKind& kind : kJpegResults)
        QTest::newRow(kind.name) << kind.format << kind.jpeg;
}

bool HasExiftool() {
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

}  // namespace

// What else a camera or an editor wrote into a JPEG comes through to its JPEG
// results: the Ducky segment, Photoshop's resources, and XMP too large for
// one segment, carried on in extension segments.
class TestJpegExtraSegments : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
    }

    void theDuckySegmentIsKept_data() { AddJpegResultRows(); }
    void theDuckySegmentIsKept() {
        QFETCH(BatchFormat, format);
        QFETCH(JpegResults, jpeg);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(
            QStringLiteral("a.jpg"),
            WithSegments(testutils::libjpegBytes(testutils::photoLike(96, 64)), {DuckySegment()}));
        const Stamped stamped = Stamp(sandbox, source, format, jpeg);
        QVERIFY(!stamped.result.isEmpty());
        // Checks that the source itself reads as Ducky first, so a segment exiftool cannot parse
        // cannot pass by two empty values matching.
        QCOMPARE(ExiftoolValue(source, QStringLiteral("Ducky:Copyright")),
                 QStringLiteral("\u00A9 Ada Lovelace"));
        // Each Ducky tag in the result must equal the source's tag.
        for (const char* tag : {"Ducky:Copyright", "Ducky:Comment", "Ducky:Quality"}) {
            QCOMPARE(ExiftoolValue(stamped.result, QLatin1String(tag)),
                     ExiftoolValue(source, QLatin1String(tag)));
        }
    }

    // The extension is kept with a main packet kept as it was, and with one
    // written again (its orientation set upright): the GUID that names it
    // still does. An extension that held a picture loses it and is named by
    // its new GUID.
    void extendedXmpIsKept_data() {
        QTest::addColumn<BatchFormat>("format");
        QTest::addColumn<JpegResults>("jpeg");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("picture");
        // Orientation 1 keeps the main packet as it was, orientation 6 makes the stamp write the
        // packet again set upright, and `picture` adds GImage data to the extension.
        for (const JpegResultKind& kind : kJpegResults) {
            QTest::addRow("%s, main packet kept", kind.name)
                << kind.format << kind.jpeg << 1 << false;
            QTest::addRow("%s, main packet written again", kind.name)
                << kind.format << kind.jpeg << 6 << false;
            QTest::addRow("%s, picture in the extension", kind.name)
                << kind.format << kind.jpeg << 1 << true;
        }
    }
    void extendedXmpIsKept() {
        QFETCH(BatchFormat, format);
        QFETCH(JpegResults, jpeg);
        QFETCH(int, orientation);
        QFETCH(bool, picture);
        // A history longer than one segment holds, and perhaps a picture.
        QByteArray history;
        // Each step is 18 to 21 bytes, so the history is about 83 KB and needs at least two
        // 60000-byte chunks; the check below counts the main segment and two or more extension
        // segments.
        for (int i = 0; i < 4000; ++i) history += "retouched step " + QByteArray::number(i) + "; ";
        history += "done";
        const QByteArray preview = testutils::libjpegBytes(testutils::photoLike(32, 24));
        QByteArray properties = "photoshop:History=\"" + history + "\"";
        if (picture)
            properties += " GImage:Mime=\"image/jpeg\" GImage:Data=\"" + preview.toBase64() + "\"";
        const QByteArray extension = Packet(properties);
        // The main packet names the extension by its GUID, so the two are linked only while that
        // GUID matches the extension's bytes.
        const QByteArray main = Packet("tiff:Orientation=\"" + QByteArray::number(orientation) +
                                           "\" photoshop:Headline=\"Harbour\"",
                                       Guid(extension));
        QList<Segment> segments = {XmpSegment(main)};
        segments += ExtensionSegments(extension, 60000);
        QVERIFY(segments.size() > 2);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(
            QStringLiteral("a.jpg"),
            WithSegments(testutils::libjpegBytes(testutils::photoLike(96, 64)), segments));
        // Confirms that exiftool joins the chunks of the source, so a missing History in a result
        // is due to the stamp.
        QCOMPARE(ExiftoolValue(source, QStringLiteral("History")), QString::fromLatin1(history));

        const Stamped stamped = Stamp(sandbox, source, format, jpeg);
        QVERIFY(!stamped.result.isEmpty());
        QCOMPARE(stamped.warning, QString());
        QCOMPARE(ExiftoolValue(stamped.result, QStringLiteral("History")),
                 QString::fromLatin1(history));
        QCOMPARE(ExiftoolValue(stamped.result, QStringLiteral("Headline")),
                 QStringLiteral("Harbour"));
        // Every row must read upright afterwards, including the orientation 6 row, whose main
        // packet was written again.
        QCOMPARE(ExiftoolValue(stamped.result, QStringLiteral("XMP:Orientation")),
                 QStringLiteral("1"));
        // In picture rows the GImage data must be gone, both as a tag and as the first 200 base64
        // characters anywhere in the file.
        QCOMPARE(ExiftoolValue(stamped.result, QStringLiteral("ImageData")), QString());
        QVERIFY(!testutils::readAll(stamped.result).contains(preview.toBase64().left(200)));
        // An empty exiftool warning list means the chunks' GUID, lengths and offsets agree with
        // the main packet.
        QCOMPARE(RunExiftool({QStringLiteral("-Warning"), stamped.result}), QString());
    }

    // An extension with a chunk missing cannot be read: it is left out, and
    // the file's warning says so.
    void anIncompleteExtensionIsLeftOutWithAWarning() {
        QByteArray history;
        for (int i = 0; i < 4000; ++i) history += "retouched step " + QByteArray::number(i) + "; ";
        history += "done";
        const QByteArray extension = Packet("photoshop:History=\"" + history + "\"");
        const QByteArray main = Packet("photoshop:Headline=\"Harbour\"", Guid(extension));
        QList<Segment> segments = {XmpSegment(main)};
        // Dropping the chunk at offset 0 leaves an extension that cannot be put back together.
        segments += ExtensionSegments(extension, 60000).mid(1);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(
            QStringLiteral("a.jpg"),
            WithSegments(testutils::libjpegBytes(testutils::photoLike(96, 64)), segments));
        const Stamped stamped = Stamp(sandbox, source, BatchFormat::Jpg, JpegResults::Reencode);
        QVERIFY(!stamped.result.isEmpty());
        QVERIFY2(stamped.warning.contains(QLatin1String("extended XMP")),
                 qPrintable(stamped.warning));
        QCOMPARE(ExiftoolValue(stamped.result, QStringLiteral("Headline")),
                 QStringLiteral("Harbour"));
        // The extension is left out entirely: its History is gone and no chunk keeps its
        // namespace.
        QCOMPARE(ExiftoolValue(stamped.result, QStringLiteral("History")), QString());
        QVERIFY(!testutils::readAll(stamped.result).contains("http://ns.adobe.com/xmp/extension/"));
    }
};

QTEST_MAIN(TestJpegExtraSegments)
#include "test_jpeg_extra_segments.moc"
