#include <QtTest>

#include "block_stamp_checks.h"
#include "core/export/jpeg_block_stamp.h"
#include "core/export/jpeg_entropy_splice.h"
#include "core/export/jpeg_result_verify.h"
#include "core/gdip/gdip_startup.h"
#include "designed_style.h"
#include "jpeg_coefficients.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using testutils::JpegEncoding;
using testutils::JpegInk;

namespace {

using Source = testutils::StampSource;
using testutils::stampSource;

RenderSettings at(int horz, int vert, int angle = 0) {
    RenderSettings settings;
    settings.HorzPlacement = horz;
    settings.VertPlacement = vert;
    settings.Angle = angle;
    return settings;
}

// The text's box put by its top left corner at (x, y).
RenderSettings put(int x, int y) {
    RenderSettings settings;
    settings.MousePlacement = true;
    settings.OffsetX = x;
    settings.OffsetY = y;
    return settings;
}

// What one exact stamp gave: the fallback, if any, and how it was written.
struct Stamped {
    QString Fallback;
    JpegBlockCoding Coding = JpegBlockCoding::Coefficients;
};

// Stamps `path` in exact mode into `result`, from the scan or from the
// coefficients.
Stamped stampExact(const QString& path, const QString& result, const RenderSettings& settings,
                   bool fromScan, bool verify = false,
                   qint64 stripPixels = JpegBlockStampPolicy().StripPixels) {
    JpegBlockStampPolicy policy;
    policy.SpliceScan = fromScan;
    policy.VerifyResult = verify;
    policy.StripPixels = stripPixels;
    Result<JpegBlockStamp> read =
        JpegBlockStamp::Read(path, testutils::readAll(path), JpegResults::Exact, policy);
    if (!read) return {read.Problem().Text()};
    JpegBlockStamp& blocks = *read;
    if (!blocks.Fallback().isEmpty()) return {blocks.Fallback()};
    WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
    style.FontSize = 24;
    if (std::optional<Failure> failure = blocks.Stamp(style, settings)) return {failure->Text()};
    if (!blocks.Fallback().isEmpty()) return {blocks.Fallback()};
    if (std::optional<Failure> failure = blocks.Write(result, PictureMetadata(), LinkPolicy())) {
        return {failure->Text()};
    }
    return {QString(), blocks.LastCoding()};
}

// The entropy-coded data of a JPEG of one scan: from the end of its scan
// header to the end of the file.
QByteArray scanData(const QByteArray& bytes) {
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && static_cast<uchar>(bytes[at]) == 0xFF) {
        const int marker = static_cast<uchar>(bytes[at + 1]);
        at += 2 + (static_cast<uchar>(bytes[at + 2]) << 8 | static_cast<uchar>(bytes[at + 3]));
        if (marker == 0xDA) return bytes.mid(at);
    }
    return QByteArray();
}

}  // namespace

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(RenderSettings)
Q_DECLARE_METATYPE(JpegBlockCoding)

// An exact result streamed from its source's entropy-coded data holds
// exactly the coefficients, and decodes to exactly the pixels, of one coded
// whole from the dequantised coefficients.
class TestJpegExactStream : public QObject {
    Q_OBJECT
  private:
    GdiplusSession session_;

  private Q_SLOTS:
    void initTestCase() { QCOMPARE(session_.StartupStatus(), Ok); }

    void streamedIsTheCoefficientPath_data() {
        QTest::addColumn<Source>("picture");
        QTest::addColumn<RenderSettings>("settings");
        QTest::addColumn<JpegBlockCoding>("coding");
        const RenderSettings corner = at(StringAlignmentFar, StringAlignmentFar);
        const RenderSettings firstMcu = put(0, 0);
        // The box runs past the picture's bottom right corner.
        const RenderSettings lastMcu = put(310, 205);
        const JpegBlockCoding streamed = JpegBlockCoding::Streamed;
        QTest::newRow("4:2:0") << stampSource(2, 2) << corner << streamed;
        QTest::newRow("4:2:2") << stampSource(2, 1) << corner << streamed;
        QTest::newRow("4:4:4") << stampSource(1, 1) << corner << streamed;
        QTest::newRow("4:4:0") << stampSource(1, 2) << corner << streamed;
        QTest::newRow("grey") << stampSource(1, 1, JpegInk::Gray) << corner << streamed;
        // One Huffman table for all three components in the coefficient
        // path's result: the stream takes the same.
        QTest::newRow("RGB stored") << stampSource(1, 1, JpegInk::RgbStored) << corner << streamed;
        Source odd = stampSource(2, 2);
        odd.Width = 301;
        odd.Height = 199;
        QTest::newRow("odd size, top left")
            << odd << at(StringAlignmentNear, StringAlignmentNear) << streamed;
        QTest::newRow("odd size, top right")
            << odd << at(StringAlignmentFar, StringAlignmentNear) << streamed;
        QTest::newRow("odd size, bottom left")
            << odd << at(StringAlignmentNear, StringAlignmentFar) << streamed;
        QTest::newRow("odd size, bottom right") << odd << corner << streamed;
        QTest::newRow("odd size, left edge, turned")
            << odd << at(StringAlignmentNear, StringAlignmentCenter, 15) << streamed;
        QTest::newRow("odd size, centre")
            << odd << at(StringAlignmentCenter, StringAlignmentCenter) << streamed;
        Source odd422 = stampSource(2, 1);
        odd422.Width = 203;
        odd422.Height = 141;
        QTest::newRow("4:2:2, odd size, bottom edge")
            << odd422 << at(StringAlignmentCenter, StringAlignmentFar) << streamed;
        Source everyRow = stampSource(2, 2);
        everyRow.Encoding.restartRows = 1;
        QTest::newRow("restart every row") << everyRow << corner << streamed;
        QTest::newRow("restart every row, first MCU") << everyRow << firstMcu << streamed;
        QTest::newRow("restart every row, last MCU") << everyRow << lastMcu << streamed;
        Source everyMcu = stampSource(1, 1);
        everyMcu.Encoding.restartMcus = 1;
        QTest::newRow("restart every MCU, 4:4:4") << everyMcu << corner << streamed;
        QTest::newRow("restart every MCU, 4:4:4, first MCU") << everyMcu << firstMcu << streamed;
        Source oddInterval = odd;
        oddInterval.Encoding.restartMcus = 7;
        QTest::newRow("restart every 7 MCUs, odd size")
            << oddInterval << at(StringAlignmentCenter, StringAlignmentCenter, 15) << streamed;
        Source greyRestarts = stampSource(1, 1, JpegInk::Gray);
        greyRestarts.Encoding.restartMcus = 5;
        QTest::newRow("restart every 5 MCUs, grey")
            << greyRestarts << at(StringAlignmentNear, StringAlignmentFar) << streamed;
        Source oddInterval422 = stampSource(2, 1);
        oddInterval422.Encoding.restartMcus = 3;
        QTest::newRow("restart every 3 MCUs, 4:2:2, last MCU")
            << oddInterval422 << lastMcu << streamed;
        Source rareRestarts = odd;
        rareRestarts.Encoding.restartMcus = 61;
        QTest::newRow("restart every 61 MCUs, odd size, last MCU")
            << rareRestarts << put(290, 190) << streamed;
        QTest::newRow("first MCU") << stampSource(2, 2) << firstMcu << streamed;
        QTest::newRow("last MCU") << stampSource(2, 2) << lastMcu << streamed;
        QTest::newRow("odd size, last MCU") << odd << put(290, 190) << streamed;
        // The source's own Huffman tables do not matter to the stream.
        Source fitted = stampSource(2, 2);
        fitted.Encoding.optimize = true;
        QTest::newRow("fitted tables") << fitted << corner << streamed;
        // Nor do the tables its components choose: the result's choose as
        // the coefficient path's do.
        Source swapped = stampSource(2, 2);
        swapped.Encoding.swappedHuffmanTables = true;
        QTest::newRow("swapped tables") << swapped << corner << streamed;
        Source swappedGrey = stampSource(1, 1, JpegInk::Gray);
        swappedGrey.Encoding.swappedHuffmanTables = true;
        swappedGrey.Encoding.restartMcus = 4;
        QTest::newRow("grey, second tables, restart every 4 MCUs")
            << swappedGrey << lastMcu << streamed;
        Source coarse = stampSource(2, 2);
        coarse.Encoding.quality = 30;
        QTest::newRow("quality 30")
            << coarse << at(StringAlignmentCenter, StringAlignmentNear) << streamed;
        Source fine = stampSource(1, 1);
        fine.Encoding.quality = 100;
        QTest::newRow("quality 100") << fine << corner << streamed;
        // A source the stream cannot walk is coded from the coefficients.
        Source progressive = stampSource(2, 2);
        progressive.Encoding.progressive = true;
        QTest::newRow("progressive") << progressive << corner << JpegBlockCoding::Coefficients;
        Source perComponent = stampSource(2, 2);
        perComponent.Encoding.scanPerComponent = true;
        QTest::newRow("a scan per component")
            << perComponent << corner << JpegBlockCoding::Coefficients;
        // One component whose frame gives it sampling factors: its scan codes
        // a block at a time, the stamp an MCU of 2 x 2 blocks.
        QTest::newRow("grey with factors 2 x 2")
            << stampSource(2, 2, JpegInk::Gray) << corner << JpegBlockCoding::Coefficients;
    }
    void streamedIsTheCoefficientPath() {
        QFETCH(Source, picture);
        QFETCH(RenderSettings, settings);
        QFETCH(JpegBlockCoding, coding);
        const testutils::Sandbox sandbox;
        const QByteArray bytes = testutils::libjpegBytes(
            testutils::photoLike(picture.Width, picture.Height), picture.Encoding);
        const QString path = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString streamedPath = sandbox.path(QStringLiteral("streamed.jpg"));
        const QString wholePath = sandbox.path(QStringLiteral("whole.jpg"));
        const Stamped made = stampExact(path, streamedPath, settings, true);
        const Stamped whole = stampExact(path, wholePath, settings, false);
        QCOMPARE(made.Fallback, QString());
        QCOMPARE(whole.Fallback, QString());
        QCOMPARE(made.Coding, coding);
        QCOMPARE(whole.Coding, JpegBlockCoding::Coefficients);
        const QByteArray streamed = testutils::readAll(streamedPath);
        const QByteArray coded = testutils::readAll(wholePath);

        // The full check passes and changes nothing.
        const QString verifiedPath = sandbox.path(QStringLiteral("verified.jpg"));
        const Stamped verified = stampExact(path, verifiedPath, settings, true, true);
        QCOMPARE(verified.Fallback, QString());
        QCOMPARE(verified.Coding, coding);
        QVERIFY(testutils::readAll(verifiedPath) == streamed);

        // Without restart markers the stream codes the very bits the
        // coefficient path codes: the same tables, the same symbols.
        if (picture.Encoding.restartRows == 0 && picture.Encoding.restartMcus == 0) {
            QVERIFY(scanData(streamed) == scanData(coded));
        }

        QCOMPARE(testutils::differingCoefficients(streamed, coded), QString());
        const QImage decoded = testutils::libjpegDecode(streamed);
        QVERIFY(!decoded.isNull());
        QVERIFY(decoded == testutils::libjpegDecode(coded));
        QVERIFY(decoded != testutils::libjpegDecode(bytes));
    }

    // The band stamped a row of MCUs at a time: the stream codes up to each
    // strip and learns where the rows below start from the strip's decode,
    // restart markers at a row's start or within it included.
    void stripByStrip_data() {
        QTest::addColumn<int>("restartMcus");
        QTest::addColumn<RenderSettings>("settings");
        QTest::newRow("no restart markers")
            << 0 << at(StringAlignmentCenter, StringAlignmentCenter, 30);
        QTest::newRow("restart every 42 MCUs, two rows")
            << 42 << at(StringAlignmentCenter, StringAlignmentCenter, 30);
        QTest::newRow("restart every 29 MCUs")
            << 29 << at(StringAlignmentNear, StringAlignmentFar, -20);
        QTest::newRow("restart every 29 MCUs, last rows") << 29 << put(120, 190);
    }
    void stripByStrip() {
        QFETCH(int, restartMcus);
        QFETCH(RenderSettings, settings);
        const testutils::Sandbox sandbox;
        Source picture = stampSource(2, 2);
        picture.Encoding.restartMcus = restartMcus;
        const QByteArray bytes = testutils::libjpegBytes(
            testutils::photoLike(picture.Width, picture.Height), picture.Encoding);
        const QString path = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString stripsPath = sandbox.path(QStringLiteral("strips.jpg"));
        const QString wholePath = sandbox.path(QStringLiteral("whole.jpg"));
        const Stamped strips = stampExact(path, stripsPath, settings, true, false, 1);
        const Stamped whole = stampExact(path, wholePath, settings, false);
        QCOMPARE(strips.Fallback, QString());
        QCOMPARE(whole.Fallback, QString());
        QCOMPARE(strips.Coding, JpegBlockCoding::Streamed);
        QCOMPARE(testutils::differingCoefficients(testutils::readAll(stripsPath),
                                                  testutils::readAll(wholePath)),
                 QString());
        QVERIFY(testutils::libjpegDecode(testutils::readAll(stripsPath)) !=
                testutils::libjpegDecode(bytes));
    }

    // A result without a mark, whether the stamp found nothing to draw or
    // was never asked to, is streamed too: the source's pixels, exactly.
    void resultWithoutMark_data() {
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<int>("restartMcus");
        QTest::newRow("mark outside the picture") << true << 0;
        QTest::newRow("mark outside the picture, restart every 5 MCUs") << true << 5;
        QTest::newRow("never stamped") << false << 0;
    }
    void resultWithoutMark() {
        QFETCH(bool, stamped);
        QFETCH(int, restartMcus);
        const testutils::Sandbox sandbox;
        Source picture = stampSource(2, 2);
        picture.Encoding.restartMcus = restartMcus;
        const QByteArray bytes = testutils::libjpegBytes(
            testutils::photoLike(picture.Width, picture.Height), picture.Encoding);
        const QString path = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString resultPath = sandbox.path(QStringLiteral("result.jpg"));
        Result<JpegBlockStamp> read = JpegBlockStamp::Read(path, bytes, JpegResults::Exact);
        QVERIFY(read.HasValue());
        JpegBlockStamp& blocks = *read;
        QCOMPARE(blocks.Fallback(), QString());
        if (stamped) {
            WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
            QVERIFY(!blocks.Stamp(style, put(5000, 5000)));
            QCOMPARE(blocks.Fallback(), QString());
        }
        QVERIFY(!blocks.Write(resultPath, PictureMetadata(), LinkPolicy()));
        QCOMPARE(blocks.LastCoding(), JpegBlockCoding::Streamed);
        QCOMPARE(blocks.ReplacedMcus(), 0);
        const QImage decoded = testutils::libjpegDecode(testutils::readAll(resultPath));
        QVERIFY(!decoded.isNull());
        QVERIFY(decoded == testutils::libjpegDecode(bytes));
    }

    // A source value that baseline coding cannot hold once dequantised makes
    // the stream give way to the coefficient path, which gives way to a
    // re-encode as it does without the stream: whether the value lies under
    // the mark (found as the band is decoded) or away from it (found as the
    // result is streamed).
    void valueBeyondBaselineGivesWay_data() {
        QTest::addColumn<RenderSettings>("settings");
        QTest::newRow("value under the mark") << put(0, 0);
        QTest::newRow("value away from the mark") << at(StringAlignmentFar, StringAlignmentFar);
    }
    void valueBeyondBaselineGivesWay() {
        QFETCH(RenderSettings, settings);
        const testutils::Sandbox sandbox;
        JpegEncoding coarse;
        coarse.quality = 50;
        const QByteArray bytes = testutils::withCoefficient(
            testutils::libjpegBytes(testutils::photoLike(320, 240), coarse), 1, 120);
        const QString path = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString streamedPath = sandbox.path(QStringLiteral("streamed.jpg"));
        const QString wholePath = sandbox.path(QStringLiteral("whole.jpg"));
        const Stamped whole = stampExact(path, wholePath, settings, false);
        const Stamped streamed = stampExact(path, streamedPath, settings, true);
        QVERIFY(whole.Fallback.contains(QStringLiteral("baseline")));
        QCOMPARE(streamed.Fallback, whole.Fallback);
        QVERIFY(!QFile::exists(streamedPath));
        QVERIFY(!QFile::exists(wholePath));
    }

    // The stream with every factor 1 codes the bits of the recode without
    // factors; with other factors, the full check compares with the source's
    // coefficients multiplied by them, and finds a block that differs.
    void scaledRecodeAndItsCheck() {
        JpegEncoding encoding;
        encoding.quality = 75;
        const QByteArray bytes = testutils::libjpegBytes(testutils::photoLike(96, 64), encoding);
        JpegEntropyScan scan;
        QString why;
        QVERIFY(ReadEntropyScan(bytes, scan, why));
        ScanIndex index;
        index.Every = scan.McuColumns;
        QVERIFY(WalkEntropyScan(bytes, scan, index.Starts, why));
        ReplacedMcus replaced;
        const qint64 mcu = scan.McuColumns + 2;
        QVERIFY(DecodeMcus(bytes, scan, index, mcu, mcu, replaced[mcu]));

        ComponentScales ones;
        for (auto& scale : ones) scale.fill(1);
        QByteArray plain;
        QByteArray scaledByOne;
        QVERIFY2(RecodeEntropyScan(bytes, scan, scan, replaced, plain, why), qPrintable(why));
        QVERIFY2(RecodeEntropyScan(bytes, scan, scan, replaced, scaledByOne, why, &ones),
                 qPrintable(why));
        QVERIFY(plain == scaledByOne);

        // Factors of 1, 2 and 3 by turns.
        ComponentScales factors;
        for (auto& scale : factors) {
            for (int k = 0; k < 64; ++k) scale[k] = 1 + k % 3;
        }
        // The replaced MCU's blocks at the result's tables.
        QVERIFY(ScaleMcus(scan, factors, replaced[mcu].data(), 1));
        QByteArray out = bytes.left(scan.HeaderEnd);
        QVERIFY2(RecodeEntropyScan(bytes, scan, scan, replaced, out, why, &factors),
                 qPrintable(why));
        QVERIFY(ResultHoldsIntended(bytes, out, scan, replaced, &factors));
        QVERIFY(!ResultHoldsIntended(bytes, out, scan, replaced));
        ComponentScales other = factors;
        other[0][5] += 1;
        QVERIFY(!ResultHoldsIntended(bytes, out, scan, replaced, &other));
    }
};

QTEST_MAIN(TestJpegExactStream)
#include "test_jpeg_exact_stream.moc"
