/*
 * Tests the JPEG, BMP and PNG writers. Each round trip writes a picture into a sandbox, reads it
 * back through LoadPicture and Qt's own reader, and checks the file's header bytes against the
 * format's layout. The write helper picks a writer by enum, so the replace, failure and full-disk
 * tests run the same checks on all three formats. Those tests compare folder listings before and
 * after a write, showing that no temporary file remains and that a failed write keeps the earlier
 * file.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "mounts.h"
#include "testutils.h"

using namespace marquetta;

namespace {

enum class Writer { Jpeg, Bmp, Png };

// Returns no value on success and a Failure otherwise; the final return covers a Writer value
// outside the three cases.
std::optional<Failure> write(Writer writer, const QImage& picture, const QString& path) {
    switch (writer) {
        case Writer::Jpeg:
            return WriteJpegFile(picture, path);
        case Writer::Bmp:
            return WriteBmpFile(picture, path);
        case Writer::Png:
            return WritePngFile(picture, path);
    }
    return Failure{QStringLiteral("no such writer"), QString()};
}

// Smooth colour ramps: what a lossy codec keeps within a small tolerance.
QImage smoothPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red rises across and green down, each reaching 255 at the last column or row, while
            // blue stays near 128; in a 100 by 80 picture, pixel (99, 0) is qRgb(255, 0, 197).
            row[x] = qRgb(x * 255 / (width - 1), y * 255 / (height - 1),
                          128 + (x - y) * 127 / (width + height));
        }
    }
    return image;
}

QImage noisePicture(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    // Built as ARGB32 and converted last, so every format starts from the same values; seed 7
    // gives the same noise on each run.
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // OR-ing in 0xFF000000 makes each pixel fully opaque.
        for (int x = 0; x < width; ++x) row[x] = random.generate() | 0xFF000000u;
    }
    return image.convertToFormat(format);
}

// Marker segments of a JPEG up to the first scan: (marker, payload).
QList<std::pair<int, QByteArray>> jpegSegments(const QByteArray& jpeg) {
    QList<std::pair<int, QByteArray>> segments;
    // Starts after the two SOI bytes and stops at the first byte that is not 0xFF.
    qsizetype i = 2;
    while (i + 4 <= jpeg.size() && static_cast<uchar>(jpeg[i]) == 0xFF) {
        const int marker = static_cast<uchar>(jpeg[i + 1]);
        // The big-endian length counts its own two bytes but not the marker, so the payload is
        // length − 2 bytes and the next marker starts 2 + length bytes on.
        const int length = (static_cast<uchar>(jpeg[i + 2]) << 8) | static_cast<uchar>(jpeg[i + 3]);
        segments.append({marker, jpeg.mid(i + 4, length - 2)});
        // Stops at SOS, because compressed scan data follows it.
        if (marker == 0xDA) break;
        i += 2 + length;
    }
    return segments;
}

quint32 le32(const QByteArray& b, int at) {
    // Little-endian 32-bit read; the top byte is widened to quint32 before the shift, so a value
    // of 128 or more does not shift into int's sign bit.
    return static_cast<uchar>(b[at]) | (static_cast<uchar>(b[at + 1]) << 8) |
           (static_cast<uchar>(b[at + 2]) << 16) |
           (static_cast<quint32>(static_cast<uchar>(b[at + 3])) << 24);
}

// Every entry of the folder, hidden ones included.
QStringList folderEntries(const QString& folder) {
    // Lists hidden and system entries too, so a leftover temporary file with a dot name would show
    // in the comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

}  // namespace

class TestPictureWriters : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void jpegRoundTrip_data() {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("RGB32") << smoothPicture(321, 243);
        QTest::newRow("RGB888, converted by bands")
            << smoothPicture(321, 243).convertToFormat(QImage::Format_RGB888);
        QTest::newRow("opaque ARGB32 premultiplied")
            << smoothPicture(64, 200).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("one pixel") << smoothPicture(2, 2).copy(0, 0, 1, 1);
    }
    void jpegRoundTrip() {
        QFETCH(QImage, picture);
        testutils::Sandbox sandbox;
        const QString path = sandbox.path("out.jpg");
        WriteJpegFile(picture, path);
        // A tolerance of 6 per channel covers JPEG loss on smooth ramps; the file is read both
        // with the project's decoder and with Qt's.
        QVERIFY(testutils::maxChannelDifference(*LoadPicture(path), picture) <= 6);
        QVERIFY(testutils::maxChannelDifference(QImage(path), picture) <= 6);
        // Only out.jpg may remain, so no temporary file is left beside it.
        QCOMPARE(folderEntries(sandbox.path()), QStringList{"out.jpg"});
    }

    // Quality 100 with the library's defaults: JFIF, baseline (SOF0), luma
    // sampled 2×2 and chroma 1×1 (4:2:0), every quantiser 1.
    void jpegIsBaselineJfif420() {
        testutils::Sandbox sandbox;
        const QString path = sandbox.path("out.jpg");
        WriteJpegFile(smoothPicture(100, 80), path);
        const QByteArray bytes = testutils::readAll(path);
        // SOI at the start and EOI at the end.
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        QVERIFY(bytes.endsWith("\xFF\xD9"));
        const auto segments = jpegSegments(bytes);
        QVERIFY(!segments.isEmpty());
        // The first segment after SOI must be APP0 carrying the JFIF identifier.
        QCOMPARE(segments.first().first, 0xE0);
        QVERIFY(segments.first().second.startsWith(QByteArray("JFIF\0", 5)));
        int frames = 0;
        int tables = 0;
        for (const auto& [marker, payload] : segments) {
            // SOF1 or SOF2 would mean extended or progressive coding.
            QVERIFY2(marker != 0xC2 && marker != 0xC1, "not a baseline frame");
            if (marker == 0xDB) {
                // A DQT payload may hold several 65-byte tables: one precision-and-id byte, then
                // 64 entries.
                for (qsizetype t = 0; t < payload.size(); t += 65) {
                    QCOMPARE(payload[t] & 0xF0, 0);  // 8-bit entries
                    QCOMPARE(payload.mid(t + 1, 64), QByteArray(64, '\x01'));
                    ++tables;
                }
            }
            if (marker == 0xC0) {
                ++frames;
                // Frame header: precision, height, width and component count, then three bytes per
                // component (id, sampling, table), so 6 + 9 bytes.
                QCOMPARE(payload.size(), 6 + 3 * 3);
                QCOMPARE(int(payload[0]), 8);
                QCOMPARE((static_cast<uchar>(payload[1]) << 8) | static_cast<uchar>(payload[2]),
                         80);
                QCOMPARE((static_cast<uchar>(payload[3]) << 8) | static_cast<uchar>(payload[4]),
                         100);
                QCOMPARE(int(payload[5]), 3);
                // Each component's sampling byte is its second: 0x22 for luma and 0x11 for both
                // chroma components.
                QCOMPARE(static_cast<uchar>(payload[6 + 1]), uchar(0x22));
                QCOMPARE(static_cast<uchar>(payload[9 + 1]), uchar(0x11));
                QCOMPARE(static_cast<uchar>(payload[12 + 1]), uchar(0x11));
            }
        }
        QCOMPARE(frames, 1);
        // One luma and one chroma quantisation table.
        QCOMPARE(tables, 2);
    }

    void bmpRoundTrip_data() {
        QTest::addColumn<QImage>("picture");
        // Widths 1 to 4 give every row padding of a 24-bit row.
        for (int width : {1, 2, 3, 4, 37}) {
            QTest::addRow("RGB32, width %d", width) << noisePicture(width, 5);
        }
        QTest::newRow("opaque ARGB32") << noisePicture(9, 7, QImage::Format_ARGB32);
        QTest::newRow("RGB888") << noisePicture(9, 7, QImage::Format_RGB888);
        QTest::newRow("RGB16") << noisePicture(9, 7, QImage::Format_RGB16);
        QTest::newRow("Grayscale8") << noisePicture(9, 7, QImage::Format_Grayscale8);
        QTest::newRow("Indexed8") << smoothPicture(50, 40).convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("Mono") << noisePicture(17, 3, QImage::Format_Mono);
        QTest::newRow("taller than a band") << noisePicture(3000, 400);
    }
    void bmpRoundTrip() {
        QFETCH(QImage, picture);
        testutils::Sandbox sandbox;
        const QString path = sandbox.path("out.bmp");
        WriteBmpFile(picture, path);
        const QByteArray bytes = testutils::readAll(path);
        // Each 24-bit row is padded to a multiple of four bytes: width 1 gives 3 + 1, 2 gives 6 +
        // 2, 3 gives 9 + 3, 4 gives 12 and 37 gives 111 + 1 = 112.
        const int stride = (picture.width() * 3 + 3) / 4 * 4;
        // 54 bytes of headers, the 14-byte file header and the 40-byte info header, then the rows
        // with no palette.
        QCOMPARE(bytes.size(), 54 + stride * picture.height());
        QCOMPARE(le32(bytes, 2), quint32(bytes.size()));
        QCOMPARE(le32(bytes, 14), 40u);
        // A positive height means the rows are stored bottom-up.
        QCOMPARE(le32(bytes, 22), quint32(picture.height()));
        // 24 bits per pixel and compression 0 whatever the input format, including Mono, Indexed8
        // and Grayscale8.
        QCOMPARE(int(bytes[28]), 24);
        QCOMPARE(le32(bytes, 30), 0u);
        const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
        // BMP is lossless, so LoadPicture must return exactly the RGB32 form of the input.
        QCOMPARE(*LoadPicture(path), expected);
        QCOMPARE(testutils::maxChannelDifference(QImage(path), expected), 0);
    }

    void pngRoundTrip_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("colourType");  // 2 RGB, 6 RGBA
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<int>("tolerance");  // premultiplied colours round either way
        const QImage noise = noisePicture(41, 23);
        QTest::newRow("RGB32") << noise << 2 << noise << 0;
        QTest::newRow("opaque ARGB32 is written as RGB")
            << noise.convertToFormat(QImage::Format_ARGB32) << 2 << noise << 0;
        QImage translucent = noise.convertToFormat(QImage::Format_ARGB32);
        for (int x = 0; x < translucent.width(); ++x) {
            // Row 3 gets alpha from 0 to 240 in steps of 6, so the picture is not opaque and must
            // be written as RGBA.
            translucent.setPixel(x, 3, qRgba(x * 6, 200, 50, x * 6));
        }
        QTest::newRow("ARGB32 with transparency") << translucent << 6 << translucent << 0;
        QTest::newRow("premultiplied with transparency")
            << translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied) << 6
            << translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                   .convertToFormat(QImage::Format_ARGB32)
            << 1;
        QTest::newRow("RGB888") << noise.convertToFormat(QImage::Format_RGB888) << 2 << noise << 0;
        const QImage indexed = smoothPicture(50, 40).convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("Indexed8") << indexed << 2 << indexed << 0;
        QTest::newRow("one pixel") << noise.copy(0, 0, 1, 1) << 2 << noise.copy(0, 0, 1, 1) << 0;
    }
    void pngRoundTrip() {
        QFETCH(QImage, picture);
        QFETCH(int, colourType);
        QFETCH(QImage, expected);
        QFETCH(int, tolerance);
        testutils::Sandbox sandbox;
        const QString path = sandbox.path("out.png");
        WritePngFile(picture, path);
        const QByteArray bytes = testutils::readAll(path);
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        // After the 8-byte signature and 4-byte length comes the IHDR type; then the 4-byte width
        // and height put bit depth at byte 24 and colour type at byte 25.
        QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(int(bytes[24]), 8);
        QCOMPARE(int(bytes[25]), colourType);
        // The file must end with the fixed IEND chunk.
        QVERIFY2(bytes.endsWith(QByteArray::fromHex("0000000049454E44AE426082")), "no IEND chunk");
        const QImage read(path);
        QCOMPARE(read.size(), picture.size());
        QVERIFY(testutils::maxChannelDifference(read, expected) <= tolerance);
    }

    // The writer writes exactly the path it is given, whatever its extension,
    // and replaces an earlier file there without leaving anything beside it.
    void replacesAtExactPath_data() {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("JPEG") << int(Writer::Jpeg) << QByteArray("\xFF\xD8", 2);
        QTest::newRow("BMP") << int(Writer::Bmp) << QByteArray("BM");
        QTest::newRow("PNG") << int(Writer::Png) << QByteArray("\x89PNG");
    }
    void replacesAtExactPath() {
        QFETCH(int, writer);
        QFETCH(QByteArray, start);
        testutils::Sandbox sandbox;
        // The 100000 bytes of 'x' are longer than any result, so a leftover tail of the old file,
        // or a write that did not replace it, would show.
        const QString path = sandbox.write("result.data", QByteArray(100000, 'x'));
        QVERIFY(!write(Writer(writer), smoothPicture(30, 20), path));
        QVERIFY(testutils::readAll(path).startsWith(start));
        // The .data extension does not change the format, and no temporary file remains.
        QCOMPARE(folderEntries(sandbox.path()), QStringList{"result.data"});
        QCOMPARE(DecodeAnyPicture(path)->size(), QSize(30, 20));
    }

    void writeFailures_data() {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("target");   // "missing folder", "folder", "empty picture"
        QTest::addColumn<QString>("message");  // %1 is the path
        for (const auto& [name, writer] :
             {std::pair{"JPEG", Writer::Jpeg}, std::pair{"BMP", Writer::Bmp},
              std::pair{"PNG", Writer::Png}}) {
            QTest::addRow("%s, missing folder", name) << int(writer) << "missing folder"
                                                      << "Cannot write \"%1\": ";
            QTest::addRow("%s, target is a folder", name) << int(writer) << "folder"
                                                          << "Cannot write \"%1\": ";
            QTest::addRow("%s, empty picture", name) << int(writer) << "empty picture"
                                                     << "Cannot write \"%1\": the picture is empty";
        }
    }
    void writeFailures() {
        QFETCH(int, writer);
        QFETCH(QString, target);
        QFETCH(QString, message);
        testutils::Sandbox sandbox;
        QString path = sandbox.path("out.x");
        QImage picture = smoothPicture(20, 10);
        if (target == QLatin1String("missing folder")) path = sandbox.path("no/such/out.x");
        // A folder already at the path makes the write fail without anything to replace.
        if (target == QLatin1String("folder")) QVERIFY(QDir().mkdir(path));
        if (target == QLatin1String("empty picture")) picture = QImage();
        const QStringList before = folderEntries(sandbox.path());
        const std::optional<Failure> failure = write(Writer(writer), picture, path);
        // Each case must fail, and the message must begin with the quoted path.
        QVERIFY2(failure, "the write succeeded");
        QVERIFY2(failure->Message.startsWith(message.arg(path)), qPrintable(failure->Message));
        // Beyond that prefix the message must name a cause, except in the empty-picture case,
        // whose whole text is given.
        QVERIFY2(failure->Message.size() > message.arg(path).size() || message.endsWith("empty"),
                 "the message gives no cause");
        // A failed write must leave the folder exactly as it was.
        QCOMPARE(folderEntries(sandbox.path()), before);
    }

    // A write that runs out of space keeps the earlier file as it was and
    // leaves no temporary file behind.
    void fullDiskKeepsEarlierFile_data() {
        QTest::addColumn<int>("writer");
        QTest::newRow("JPEG") << int(Writer::Jpeg);
        QTest::newRow("BMP") << int(Writer::Bmp);
        QTest::newRow("PNG") << int(Writer::Png);
    }
    void fullDiskKeepsEarlierFile() {
        QFETCH(int, writer);
        testutils::Sandbox sandbox;
        const QString folder = sandbox.path("disk");
        QVERIFY(QDir().mkdir(folder));
        testutils::Mounts mounts;
        // A 256 KB tmpfs gives a disk that fills up; mounting needs privileges, so the test is
        // skipped without them.
        if (!mounts.tmpfs(folder, QStringLiteral("256k"))) {
            QSKIP(qPrintable(QStringLiteral("cannot mount a 256 KB tmpfs (needs root and "
                                            "CAP_SYS_ADMIN): %1")
                                 .arg(mounts.error())));
        }
        const QString path = folder + QStringLiteral("/picture");
        // A small first picture fits on the disk and becomes the earlier file.
        QVERIFY(!write(Writer(writer), smoothPicture(40, 30), path));
        const QByteArray earlier = testutils::readAll(path);
        QVERIFY(!earlier.isEmpty());
        // About 480 KB however it is encoded.
        const std::optional<Failure> failure = write(Writer(writer), noisePicture(400, 400), path);
        QVERIFY2(failure, "the write succeeded on a full disk");
        QVERIFY2(failure->Message.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(path)),
                 qPrintable(failure->Message));
        QVERIFY2(failure->Message.contains(QStringLiteral("space")), qPrintable(failure->Message));
        // Running out of space counts as Transient.
        QVERIFY(failure->Kind == FailureKind::Transient);
        // The earlier file stays byte for byte, and it is the only entry in the folder.
        QCOMPARE(testutils::readAll(path), earlier);
        QCOMPARE(folderEntries(folder), QStringList{"picture"});
    }
};

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TestPictureWriters)
#include "test_picture_writers.moc"
