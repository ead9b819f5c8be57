#include <QStringEncoder>
#include <QtTest>

#include "core/image/picture_writers.h"
#include "core/image/result_metadata.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

namespace {

QByteArray Encoded(const QByteArray& utf8, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

}  // namespace

// XMP may be stored in UTF-16 or UTF-32; PNG's iTXt chunk and JPEG's APP1
// both take only UTF-8, so a result carries the packet converted.
class TestXmpEncodings : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void aWidePacketIsCarriedAsUtf8_data() {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-16 LE") << int(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 BE") << int(QStringConverter::Utf16BE);
        QTest::newRow("UTF-32 LE") << int(QStringConverter::Utf32LE);
        QTest::newRow("UTF-32 BE") << int(QStringConverter::Utf32BE);
    }
    void aWidePacketIsCarriedAsUtf8() {
        QFETCH(int, encoding);
        PictureMetadata source;
        source.Xmp = Encoded(XmpPacket(1), static_cast<QStringConverter::Encoding>(encoding));
        QVERIFY(source.Xmp.contains('\0'));
        const ResultMetadata result = PrepareResultMetadata(source, QSize(8, 8));
        QVERIFY(!result.Xmp.contains('\0'));
        QVERIFY(result.Xmp.contains("Harbour at dawn"));

        testutils::Sandbox sandbox;
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QString png = sandbox.path(QStringLiteral("a.png"));
        WritePngFile(picture, png, source);
        const ReadBack back = ReadWithExiv2(png);
        const auto title = back.xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
        QVERIFY(title != back.xmp.end());
        QVERIFY(QString::fromStdString(title->toString()).contains(QStringLiteral("Harbour")));
    }

    void aUtf8PacketGoesUnchanged() {
        PictureMetadata source;
        source.Xmp = XmpPacket(1);
        QCOMPARE(PrepareResultMetadata(source, QSize(8, 8)).Xmp, source.Xmp);
    }
};

QTEST_MAIN(TestXmpEncodings)
#include "test_xmp_encodings.moc"
