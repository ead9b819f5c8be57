#include <QtTest>

#include "cli/cli_process.h"
#include "jpeg_fixtures.h"

using marquetta::LoadPicture;
using marquetta::WriteBmpFile;
using marquetta::WriteJpegFile;

// marquetta-batch with real photographs' troubles: a damaged source, twins of
// one name that a result could replace, and the metadata a result carries.
namespace {

const QStringList kStyle{"--font", "DejaVu Sans", "--text", "Safe", "--size", "20"};

// A JPEG cut in the middle of its scan data: libjpeg decodes it with a
// warning and pads the rest with grey.
QByteArray TruncatedJpeg() {
    const QByteArray whole = testutils::libjpegBytes(clitest::photo(160, 120, 4));
    return whole.left(whole.size() / 2);
}

// A small EXIF block written by hand (little-endian TIFF, one Make tag), so
// that the fixture does not come from the code under test.
QByteArray ExifApp1() {
    QByteArray tiff("II\x2a\x00\x08\x00\x00\x00", 8);
    tiff += QByteArray("\x01\x00", 2);                          // one entry
    tiff += QByteArray("\x0f\x01\x02\x00\x08\x00\x00\x00", 8);  // Make, ASCII, 8 bytes
    tiff += QByteArray("\x1a\x00\x00\x00", 4);                  // at offset 26
    tiff += QByteArray("\x00\x00\x00\x00", 4);                  // no next IFD
    tiff += QByteArray("TestCam\0", 8);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const qsizetype length = payload.size() + 2;
    return QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + payload;
}

QByteArray JpegWithExif() {
    const QByteArray jpeg = testutils::libjpegBytes(clitest::photo(160, 120, 5));
    const int app0 = (static_cast<uchar>(jpeg[4]) << 8) | static_cast<uchar>(jpeg[5]);
    return jpeg.left(4 + app0) + ExifApp1() + jpeg.mid(4 + app0);
}

}  // namespace

class TestPhotoSafety : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // A damaged source is stamped only under a new name, with a warning; a
    // result that would replace it fails, and the source keeps its bytes.
    void damagedSources_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");
        QTest::newRow("jpg over the source") << QStringList() << 1 << QString();
        QTest::newRow("jpg with backup") << QStringList{"--backup"} << 0 << "cut_wtm.jpg";
        QTest::newRow("png beside it") << QStringList{"--format", "png"} << 0 << "cut.png";
    }
    void damagedSources() {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, result);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write("cut.jpg", TruncatedJpeg());
        const QByteArray before = testutils::readAll(source);
        const clitest::Finished finished = clitest::run(kStyle + options + QStringList{source});
        QVERIFY2(finished.Status == status, qPrintable(finished.Err));
        QVERIFY2(finished.Err.contains(QStringLiteral("\"%1\" is damaged").arg(source)),
                 qPrintable(finished.Err));
        if (result.isEmpty()) {
            QCOMPARE(testutils::readAll(source), before);
            QCOMPARE(clitest::filesIn(sandbox.path()), QStringList{"cut.jpg"});
        } else {
            QVERIFY(finished.Err.contains(QStringLiteral("warning: ")));
            QCOMPARE(testutils::readAll(source), before);
            QVERIFY(QFileInfo(sandbox.path(result)).size() > 0);
        }
    }

    // The photo a.jpg is never replaced by the result of another picture,
    // whether that picture comes before it, after it, or a.jpg is no source
    // of the run at all; as a source it is replaced by its own result only.
    void aPhotoIsNeverReplacedByAnotherPicturesResult_data() {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<bool>("stampedItself");
        QTest::newRow("twins before and after it")
            << QStringList{"a.JPG", "a.jpg", "a.jpeg"} << QStringList()
            << QStringList{"a.JPG", "a.jpeg"} << true;
        QTest::newRow("a bmp before it")
            << QStringList{"a.bmp", "a.jpg"} << QStringList() << QStringList{"a.bmp"} << true;
        QTest::newRow("a bmp before it, pdf")
            << QStringList{"a.bmp", "a.jpg"} << QStringList{"--format", "pdf"}
            << QStringList{"a.bmp"} << false;
        QTest::newRow("a twin, the photo no source")
            << QStringList{"a.JPG"} << QStringList() << QStringList{"a.JPG"} << false;
        QTest::newRow("a bmp, the photo no source")
            << QStringList{"a.bmp"} << QStringList() << QStringList{"a.bmp"} << false;
        QTest::newRow("a bmp, the photo no source, pdf")
            << QStringList{"a.bmp"} << QStringList{"--format", "pdf"} << QStringList{"a.bmp"}
            << false;
    }
    void aPhotoIsNeverReplacedByAnotherPicturesResult() {
        QFETCH(QStringList, sources);
        QFETCH(QStringList, options);
        QFETCH(QStringList, refused);
        QFETCH(bool, stampedItself);
        testutils::Sandbox sandbox;
        // Each picture of its own size, so that a.jpg shows whose it is.
        WriteJpegFile(clitest::photo(160, 120, 1), sandbox.path("a.jpg"));
        WriteJpegFile(clitest::photo(200, 150, 2), sandbox.path("a.JPG"));
        WriteJpegFile(clitest::photo(180, 136, 3), sandbox.path("a.jpeg"));
        WriteBmpFile(clitest::photo(140, 104, 4), sandbox.path("a.bmp"));
        QMap<QString, QByteArray> before;
        for (const QString& name : clitest::filesIn(sandbox.path()))
            before.insert(name, testutils::readAll(sandbox.path(name)));
        QStringList arguments = kStyle + options;
        for (const QString& source : sources) arguments << sandbox.path(source);

        const clitest::Finished finished = clitest::run(arguments);
        QVERIFY2(finished.Status == 1, qPrintable(finished.Err));
        for (const QString& name : refused) {
            QVERIFY2(finished.Err.contains(
                         QStringLiteral("\"%1\" is not processed: it would overwrite \"%2\"")
                             .arg(sandbox.path(name), sandbox.path("a.jpg"))),
                     qPrintable(finished.Err));
        }
        const QByteArray photo = testutils::readAll(sandbox.path("a.jpg"));
        if (stampedItself) {
            QVERIFY(photo != before.value("a.jpg"));
            QCOMPARE(LoadPicture(sandbox.path("a.jpg"))->size(), QSize(160, 120));
        } else {
            QCOMPARE(photo, before.value("a.jpg"));
        }
        for (const QString name : {"a.JPG", "a.jpeg", "a.bmp"})
            QCOMPARE(testutils::readAll(sandbox.path(name)), before.value(name));
    }

    // Results keep the source's EXIF unless asked to strip it.
    void metadataIsKeptOrStripped_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept by default") << QStringList() << true;
        QTest::newRow("stripped") << QStringList{"--strip-metadata"} << false;
        QTest::newRow("kept, exact") << QStringList{"--jpeg", "exact"} << true;
        QTest::newRow("stripped, exact")
            << QStringList{"--jpeg", "exact", "--strip-metadata"} << false;
        QTest::newRow("kept, keep quality") << QStringList{"--jpeg", "keep"} << true;
        QTest::newRow("stripped, keep quality")
            << QStringList{"--jpeg", "keep", "--strip-metadata"} << false;
    }
    void metadataIsKeptOrStripped() {
        QFETCH(QStringList, options);
        QFETCH(bool, kept);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write("camera.jpg", JpegWithExif());
        const clitest::Finished finished =
            clitest::run(kStyle + options + QStringList{"--backup", source});
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        const QByteArray result = testutils::readAll(sandbox.path("camera_wtm.jpg"));
        QVERIFY(!result.isEmpty());
        QCOMPARE(result.contains("TestCam"), kept);
        QCOMPARE(result.contains(QByteArray("Exif\0\0", 6)), kept);
    }

    // Whatever the JPEG mode, a result carries the very metadata blocks the
    // re-encode writes, our stamp record included.
    void jpegModesCarryTheReencodesMetadata_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("exact") << "exact" << QStringList();
        QTest::newRow("keep") << "keep" << QStringList();
        QTest::newRow("exact, stamp record") << "exact" << QStringList{"--stamp-record"};
        QTest::newRow("keep, stamp record, stripped")
            << "keep" << QStringList{"--stamp-record", "--strip-metadata"};
    }
    void jpegModesCarryTheReencodesMetadata() {
        QFETCH(QString, mode);
        QFETCH(QStringList, options);
        testutils::Sandbox reencoded;
        testutils::Sandbox blocks;
        const QString first = reencoded.write("camera.jpg", JpegWithExif());
        const QString second = blocks.write("camera.jpg", JpegWithExif());
        QCOMPARE(clitest::run(kStyle + options + QStringList{"--backup", first}).Status, 0);
        QCOMPARE(
            clitest::run(kStyle + options + QStringList{"--jpeg", mode, "--backup", second}).Status,
            0);
        // Every APP1 segment (EXIF, XMP) in order.
        const auto app1 = [](const QByteArray& jpeg) {
            QByteArray segments;
            for (qsizetype at = 2; at + 4 <= jpeg.size() && static_cast<uchar>(jpeg[at]) == 0xFF;) {
                const int marker = static_cast<uchar>(jpeg[at + 1]);
                if (marker == 0xDA) break;
                const int length =
                    (static_cast<uchar>(jpeg[at + 2]) << 8) | static_cast<uchar>(jpeg[at + 3]);
                if (marker == 0xE1) segments += jpeg.mid(at, length + 2);
                at += length + 2;
            }
            return segments;
        };
        const QByteArray expected = app1(testutils::readAll(reencoded.path("camera_wtm.jpg")));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(app1(testutils::readAll(blocks.path("camera_wtm.jpg"))), expected);
    }
};

QTEST_GUILESS_MAIN(TestPhotoSafety)
#include "test_photo_safety.moc"
