// The scan limit: a JPEG with more scans than any encoder writes is refused
// before decoding, promptly and with a message naming the file, wherever a
// JPEG is decoded; real progressive and baseline files are untouched by it.

#include <QBuffer>
#include <QElapsedTimer>
#include <QtTest>

#include "core/errors.h"
#include "core/image/jpeg_scan_limit.h"
#include "core/image/picture_decoders.h"
#include "hostile_jpegs.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

using testutils::Sandbox;

namespace {

// Feeds CountJpegScans from memory: the callback copies up to size bytes from offset into data and
// returns how many it copied, or 0 at or past the end.
marquetta::JpegScanCensus censusOf(const QByteArray& bytes) {
    return marquetta::CountJpegScans([&bytes](qint64 offset, void* data, qint64 size) -> qint64 {
        if (offset >= bytes.size()) return 0;
        // The last read comes up short: from a 10-byte array at offset 8, a request for 4 bytes
        // copies 2.
        const qint64 n = std::min<qint64>(size, bytes.size() - offset);
        std::memcpy(data, bytes.constData() + offset, static_cast<std::size_t>(n));
        return n;
    });
}

// A fixed pattern with no randomness, so each encoding of it is the same.
QImage photo(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256));
        }
    }
    return picture;
}

// The message of a decoding function's failure, or an empty text when it decodes.
QString refusal(const marquetta::Result<QImage>& decoded) {
    // The Result tests false on failure, and only then is its Problem read.
    return decoded ? QString() : decoded.Problem().Message;
}

}  // namespace

class TestJpegScanLimit : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void allowanceShrinksForLargeFrames_data() {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<int>("allowance");
        // A size of 0 by 0 gets the full allowance, as 12 and 16 megapixel frames do; larger
        // frames get fewer scans, down to kMinJpegScanAllowance.
        QTest::newRow("unknown size") << qint64{0} << qint64{0} << marquetta::kMaxJpegScans;
        QTest::newRow("12 MP photo") << qint64{4000} << qint64{3000} << marquetta::kMaxJpegScans;
        QTest::newRow("16 MP") << qint64{4000} << qint64{4000} << marquetta::kMaxJpegScans;
        QTest::newRow("64 MP") << qint64{8000} << qint64{8000} << 75;
        QTest::newRow("250 MP") << qint64{15811} << qint64{15811}
                                << marquetta::kMinJpegScanAllowance;
        QTest::newRow("65535 square")
            << qint64{65535} << qint64{65535} << marquetta::kMinJpegScanAllowance;
    }
    void allowanceShrinksForLargeFrames() {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(int, allowance);
        QCOMPARE(marquetta::JpegScanAllowance(width, height), allowance);
    }

    // The walk counts what encoders write: stuffed bytes and restart markers
    // inside the entropy-coded data are no scans.
    void countsRealFiles_data() {
        QTest::addColumn<bool>("progressive");
        // The ink is held as an int, so this column needs no registered metatype.
        QTest::addColumn<int>("ink");
        QTest::addColumn<int>("scans");
        QTest::newRow("baseline colour") << false << int(testutils::JpegInk::Rgb) << 1;
        // The expected scan counts are those of the files libjpeg writes for each kind of picture
        // at this size.
        QTest::newRow("progressive colour") << true << int(testutils::JpegInk::Rgb) << 10;
        QTest::newRow("progressive gray") << true << int(testutils::JpegInk::Gray) << 6;
        QTest::newRow("progressive CMYK") << true << int(testutils::JpegInk::CmykAdobe) << 18;
    }
    void countsRealFiles() {
        QFETCH(bool, progressive);
        QFETCH(int, ink);
        QFETCH(int, scans);
        testutils::JpegEncoding encoding;
        encoding.progressive = progressive;
        encoding.ink = static_cast<testutils::JpegInk>(ink);
        encoding.quality = 100;
        const QByteArray bytes = testutils::libjpegBytes(photo(301, 203), encoding);
        const marquetta::JpegScanCensus census = censusOf(bytes);
        QCOMPARE(census.Scans, scans);
        // The census also reports the frame's width and height as read from the file.
        QCOMPARE(census.Width, qint64{301});
        QCOMPARE(census.Height, qint64{203});
        QVERIFY(!census.TooManyScans);
        // Every 0xFF of the data is stuffed with a zero: the walk must skip them.
        QVERIFY(bytes.count(QByteArray("\xFF\x00", 2)) > 0);
    }

    void walkStopsOnceTheAllowanceIsExceeded() {
        // 3000 scans on a 250-megapixel frame: the walk stops one scan past the allowance instead
        // of counting all of them.
        const marquetta::JpegScanCensus census = censusOf(testutils::scanBomb(15811, 15811, 3000));
        QVERIFY(census.TooManyScans);
        QCOMPARE(census.Scans, marquetta::kMinJpegScanAllowance + 1);
        QCOMPARE(census.Width, qint64{15811});
    }

    void notJpegGivesEmptyCensus() {
        // A BMP signature and an empty array both give no scans and no refusal.
        const marquetta::JpegScanCensus census = censusOf(QByteArray("BM\x00\x00", 4));
        QCOMPARE(census.Scans, 0);
        QVERIFY(!census.TooManyScans);
        QCOMPARE(censusOf(QByteArray()).Scans, 0);
    }

    void bombsRefusedEverywhere_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("scans");
        QTest::addColumn<int>("allowance");
        // The allowance column is the number the message names; each row holds at least one scan
        // more, as 76 against 75.
        QTest::newRow("250 MP, 3000 scans") << 15811 << 15811 << 3000 << 64;
        QTest::newRow("64 MP, 1000 scans") << 8000 << 8000 << 1000 << 75;
        QTest::newRow("64 MP, 76 scans") << 8000 << 8000 << 76 << 75;
        QTest::newRow("small, 301 scans") << 16 << 16 << 301 << 300;
    }
    void bombsRefusedEverywhere() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, scans);
        QFETCH(int, allowance);
        Sandbox box;
        const QByteArray bytes = testutils::scanBomb(width, height, scans);
        // The message quotes the file's path, so it is built only after the file is written.
        const QString path = box.write(QStringLiteral("bomb.jpg"), bytes);
        const QString expected =
            QStringLiteral(
                "\"%1\" cannot be opened: it holds more than %2 scans for a picture of "
                "%3 × %4 pixels, far more than any camera or program writes")
                .arg(path)
                .arg(allowance)
                .arg(width)
                .arg(height);

        // The time is only logged; no bound on it is asserted.
        QElapsedTimer timer;
        timer.start();
        // Each decoding entry point must refuse the file with the same message.
        QCOMPARE(refusal(marquetta::LoadPicture(path)), expected);
        qInfo("refused in %lld ms", static_cast<long long>(timer.elapsed()));
        QCOMPARE(refusal(marquetta::DecodeAnyPicture(path)), expected);
        QCOMPARE(refusal(marquetta::DecodeThumbnailSource(path, QSize(120, 90))), expected);

        QBuffer stream;
        stream.setData(bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        // A stream is named by the label it is given, so the expected text has "s" in place of the
        // quoted path.
        QCOMPARE(refusal(marquetta::DecodePictureStream(stream, QStringLiteral("s"))),
                 QString(expected).replace(QLatin1Char('"') + path + QLatin1Char('"'),
                                           QStringLiteral("\"s\"")));
        // Refusing leaves the file's bytes as they were.
        QCOMPARE(testutils::readAll(path), bytes);
    }

    // At the limit a file is decoded as before, damaged scans and all.
    void withinTheLimitDecodes_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scans");
        // Exactly at the allowance a file decodes: 300 scans on 16 by 16 pixels load, while 301 in
        // the bomb rows are refused.
        QTest::newRow("300 scans") << 16 << 300;
        QTest::newRow("40 scans") << 64 << 40;
    }
    void withinTheLimitDecodes() {
        QFETCH(int, size);
        QFETCH(int, scans);
        Sandbox box;
        const QString path =
            box.write(QStringLiteral("many.jpg"), testutils::scanBomb(size, size, scans));
        // LoadPicture's Result is dereferenced directly; the size shows that the picture decoded
        // at its full frame size.
        const QImage picture = *marquetta::LoadPicture(path);
        QCOMPARE(picture.size(), QSize(size, size));
    }

    void realProgressiveFileDecodes() {
        Sandbox box;
        testutils::JpegEncoding encoding;
        encoding.progressive = true;
        const QString path = box.write(QStringLiteral("photo.jpg"),
                                       testutils::libjpegBytes(photo(640, 480), encoding));
        // Both the file loader and the stream decoder must accept a real progressive file.
        QCOMPARE(marquetta::LoadPicture(path)->size(), QSize(640, 480));
        QBuffer stream;
        stream.setData(testutils::readAll(path));
        QVERIFY(stream.open(QIODevice::ReadOnly));
        QCOMPARE(marquetta::DecodePictureStream(stream, path)->size(), QSize(640, 480));
    }
};

QTEST_GUILESS_MAIN(TestJpegScanLimit)
#include "test_jpeg_scan_limit.moc"
