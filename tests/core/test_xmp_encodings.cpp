/*
 * Checks that an XMP packet copied from a source picture into a result is converted to UTF-8 when
 * stored as UTF-16 or UTF-32, and left byte for byte when it is already UTF-8. When exiv2 cannot
 * parse a packet, it is either kept as it is or dropped with a warning. PrepareResultMetadata
 * builds the result's metadata for a given size, and MetadataLeftOut lists what had to be left
 * out. StampFile's outcome then carries a warning naming the file. Wide packets are made by
 * re-encoding a UTF-8 fixture packet with a byte order mark.
 */
#include <QStringEncoder>
#include <QtTest>

#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/image/picture_writers.h"
#include "core/image/result_metadata.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

namespace {

// Re-encodes UTF-8 bytes into the given encoding with a leading byte order mark, as a wide packet
// may be stored in a file.
QByteArray Encoded(const QByteArray& utf8, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

}  // namespace

// How a result carries its source's XMP packet: converted to UTF-8 where it
// was stored wider, since PNG's iTXt chunk and JPEG's APP1 take only UTF-8,
// and as it is where exiv2 cannot parse it, unless that would carry wrong
// facts about the result.
class TestXmpEncodings : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void aWidePacketIsCarriedAsUtf8_data() {
        QTest::addColumn<int>("encoding");
        // The encoding goes in an int column and is cast back in the test.
        QTest::newRow("UTF-16 LE") << int(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 BE") << int(QStringConverter::Utf16BE);
        QTest::newRow("UTF-32 LE") << int(QStringConverter::Utf32LE);
        QTest::newRow("UTF-32 BE") << int(QStringConverter::Utf32BE);
    }
    void aWidePacketIsCarriedAsUtf8() {
        QFETCH(int, encoding);
        PictureMetadata source;
        source.Xmp = Encoded(XmpPacket(1), static_cast<QStringConverter::Encoding>(encoding));
        // Wide encodings of mostly ASCII text hold zero bytes, so this confirms the packet really
        // is wide before conversion.
        QVERIFY(source.Xmp.contains('\0'));
        const ResultMetadata result = *PrepareResultMetadata(source, QSize(8, 8));
        QVERIFY(!result.Xmp.contains('\0'));
        // The fixture's title text must survive the conversion.
        QVERIFY(result.Xmp.contains("Harbour at dawn"));

        testutils::Sandbox sandbox;
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QString png = sandbox.path(QStringLiteral("a.png"));
        // The PNG writer is handed the wide source packet, not the prepared one, and exiv2 must
        // still find dc.title in the file it wrote.
        WritePngFile(picture, png, source);
        const ReadBack back = ReadWithExiv2(png);
        const auto title = back.xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
        QVERIFY(title != back.xmp.end());
        QVERIFY(QString::fromStdString(title->toString()).contains(QStringLiteral("Harbour")));
    }

    // A packet exiv2 cannot parse is carried as it is where it names nothing
    // a result changes; else it is left out, and the file's warning says so.
    void anUnreadablePacketIsKeptOrNamed_data() {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<bool>("kept");
        const QByteArray open =
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf="
            "\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description ";
        // Both packets stop without closing their tags, so exiv2 cannot parse them. Only the one
        // naming tiff:Orientation, which a result can change, is dropped.
        QTest::newRow("names nothing a result changes")
            << open + "dc:creator=\"Ada\"></rdf:Description></rdf:RDF" << true;
        QTest::newRow("names the orientation")
            << open + "tiff:Orientation=\"6\"></rdf:Description></rdf:RDF" << false;
    }
    void anUnreadablePacketIsKeptOrNamed() {
        QFETCH(QByteArray, packet);
        QFETCH(bool, kept);
        PictureMetadata source;
        source.Xmp = packet;
        // A kept packet passes through unchanged; a dropped one leaves an empty packet rather than
        // a cut-down one.
        QCOMPARE(PrepareResultMetadata(source, QSize(8, 8))->Xmp, kept ? packet : QByteArray());
        const QStringList leftOut = MetadataLeftOut(source);
        QCOMPARE(leftOut.isEmpty(), kept);

        testutils::Sandbox sandbox;
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path =
            sandbox.write(QStringLiteral("a.jpg"),
                          WithSegments(testutils::libjpegBytes(picture), {XmpSegment(packet)}));
        // The same packet goes into a real JPEG's APP1 segment, which is then stamped with a
        // backup. The stamp still succeeds, and only a dropped packet puts a warning naming the
        // file and XMP into the outcome.
        const BatchPlan plan = MakeBatchPlan({path}, 3, true, nullptr);
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.FormatIndex = 3;
        job.MakeBackup = true;
        const StampOutcome outcome = StampFile(plan.Files[0], job);
        QVERIFY(outcome.Succeeded());
        QCOMPARE(outcome.Warning.contains(path) && outcome.Warning.contains(QStringLiteral("XMP")),
                 !kept);
    }

    void aUtf8PacketGoesUnchanged() {
        PictureMetadata source;
        source.Xmp = XmpPacket(1);
        // An already UTF-8 packet is compared byte for byte.
        QCOMPARE(PrepareResultMetadata(source, QSize(8, 8))->Xmp, source.Xmp);
    }
};

QTEST_MAIN(TestXmpEncodings)
#include "test_xmp_encodings.moc"
