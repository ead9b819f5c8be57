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

// The Huffman tables, restart interval and frame of a JPEG: the segments
// from its first table or frame to its scan, less the quantisation tables.
QByteArray codingSegments(const QByteArray& bytes) {
    QByteArray segments;
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && static_cast<uchar>(bytes[at]) == 0xFF) {
        const int marker = static_cast<uchar>(bytes[at + 1]);
        const qsizetype end =
            at + 2 + (static_cast<uchar>(bytes[at + 2]) << 8 | static_cast<uchar>(bytes[at + 3]));
        if (marker == 0xC4 || marker == 0xDD || marker == 0xC0 || marker == 0xDA) {
            segments += bytes.mid(at, end - at);
        }
        if (marker == 0xDA) break;
        at = end;
    }
    return segments;
}

// Stamps `path` in keep mode into `result`, spliced or coded whole.
QString stampKeep(const QString& path, const QString& result, const RenderSettings& settings,
                  bool splice, JpegBlockCoding& coding, bool verify = false) {
    JpegBlockStampPolicy policy;
    policy.SpliceScan = splice;
    policy.VerifyResult = verify;
    Result<JpegBlockStamp> read =
        JpegBlockStamp::Read(path, testutils::readAll(path), JpegResults::KeepQuality, policy);
    if (!read) return read.Problem().Text();
    JpegBlockStamp& blocks = *read;
    if (!blocks.Fallback().isEmpty()) return blocks.Fallback();
    WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
    style.FontSize = 24;
    if (std::optional<Failure> failure = blocks.Stamp(style, settings)) return failure->Text();
    if (!blocks.Fallback().isEmpty()) return blocks.Fallback();
    blocks.Write(result, PictureMetadata(), LinkPolicy());
    coding = blocks.LastCoding();
    return QString();
}

}  // namespace

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(RenderSettings)
Q_DECLARE_METATYPE(JpegBlockCoding)

// A keep-quality result spliced from its source's entropy-coded data holds
// exactly the coefficients of one coded whole from the coefficients, with the
// source's own Huffman tables and restart markers.
class TestJpegKeepSplice : public QObject {
    Q_OBJECT
  private:
    GdiplusSession session_;

  private Q_SLOTS:
    void initTestCase() { QCOMPARE(session_.StartupStatus(), Ok); }

    void splicedIsTheCoefficientPath_data() {
        QTest::addColumn<Source>("picture");
        QTest::addColumn<RenderSettings>("settings");
        // How the result is made: spliced; where the mark's blocks need a
        // symbol the source's tables lack, coded whole from the scan with
        // tables of its own; where neither applies, from the coefficients.
        QTest::addColumn<JpegBlockCoding>("coding");
        const auto at = [](int horz, int vert, int angle = 0) {
            RenderSettings settings;
            settings.HorzPlacement = horz;
            settings.VertPlacement = vert;
            settings.Angle = angle;
            return settings;
        };
        const RenderSettings corner = at(StringAlignmentFar, StringAlignmentFar);
        // The text's box put by its top left corner at (x, y).
        const auto put = [](int x, int y) {
            RenderSettings settings;
            settings.MousePlacement = true;
            settings.OffsetX = x;
            settings.OffsetY = y;
            return settings;
        };
        const RenderSettings firstMcu = put(0, 0);
        // The box runs past the picture's bottom right corner.
        const RenderSettings lastMcu = put(310, 205);
        QTest::newRow("4:2:0") << stampSource(2, 2) << corner << JpegBlockCoding::Spliced;
        QTest::newRow("4:2:2") << stampSource(2, 1) << corner << JpegBlockCoding::Spliced;
        QTest::newRow("4:4:4") << stampSource(1, 1) << corner << JpegBlockCoding::Spliced;
        QTest::newRow("grey") << stampSource(1, 1, JpegInk::Gray) << corner
                              << JpegBlockCoding::Spliced;
        Source odd = stampSource(2, 2);
        odd.Width = 301;
        odd.Height = 199;
        QTest::newRow("odd size, top left")
            << odd << at(StringAlignmentNear, StringAlignmentNear) << JpegBlockCoding::Spliced;
        QTest::newRow("odd size, top right")
            << odd << at(StringAlignmentFar, StringAlignmentNear) << JpegBlockCoding::Spliced;
        QTest::newRow("odd size, bottom left")
            << odd << at(StringAlignmentNear, StringAlignmentFar) << JpegBlockCoding::Spliced;
        QTest::newRow("odd size, bottom right") << odd << corner << JpegBlockCoding::Spliced;
        QTest::newRow("odd size, top left, turned")
            << odd << at(StringAlignmentNear, StringAlignmentNear, 15) << JpegBlockCoding::Spliced;
        QTest::newRow("odd size, centre")
            << odd << at(StringAlignmentCenter, StringAlignmentCenter) << JpegBlockCoding::Spliced;
        Source everyRow = stampSource(2, 2);
        everyRow.Encoding.restartRows = 1;
        QTest::newRow("restart every row") << everyRow << corner << JpegBlockCoding::Spliced;
        QTest::newRow("restart every row, top left")
            << everyRow << at(StringAlignmentNear, StringAlignmentNear) << JpegBlockCoding::Spliced;
        Source everyMcu = stampSource(1, 1);
        everyMcu.Encoding.restartMcus = 1;
        QTest::newRow("restart every MCU, 4:4:4") << everyMcu << corner << JpegBlockCoding::Spliced;
        Source oddInterval = odd;
        oddInterval.Encoding.restartMcus = 7;
        QTest::newRow("restart every 7 MCUs, odd size")
            << oddInterval << at(StringAlignmentCenter, StringAlignmentCenter, 15)
            << JpegBlockCoding::Spliced;
        Source greyRestarts = stampSource(1, 1, JpegInk::Gray);
        greyRestarts.Encoding.restartMcus = 5;
        QTest::newRow("restart every 5 MCUs, grey")
            << greyRestarts << at(StringAlignmentNear, StringAlignmentFar)
            << JpegBlockCoding::Spliced;
        QTest::newRow("first MCU") << stampSource(2, 2) << firstMcu << JpegBlockCoding::Spliced;
        QTest::newRow("last MCU") << stampSource(2, 2) << lastMcu << JpegBlockCoding::Spliced;
        QTest::newRow("odd size, last MCU") << odd << put(290, 190) << JpegBlockCoding::Spliced;
        QTest::newRow("restart every row, first MCU")
            << everyRow << firstMcu << JpegBlockCoding::Spliced;
        QTest::newRow("restart every row, last MCU")
            << everyRow << lastMcu << JpegBlockCoding::Spliced;
        Source oddInterval422 = stampSource(2, 1);
        oddInterval422.Encoding.restartMcus = 3;
        QTest::newRow("restart every 3 MCUs, 4:2:2, last MCU")
            << oddInterval422 << lastMcu << JpegBlockCoding::Spliced;
        // Where the splice cannot apply the result is coded from the
        // coefficients, as without it: progressive. Tables fitted to the
        // source (they lack codes a drawn block may need) are replaced by
        // tables of the result's own, the scan coded whole with them before
        // the splice, whether or not this mark needs the missing codes.
        Source progressive = stampSource(2, 2);
        progressive.Encoding.progressive = true;
        QTest::newRow("progressive") << progressive << corner << JpegBlockCoding::Coefficients;
        Source fitted = stampSource(2, 2);
        fitted.Encoding.optimize = true;
        QTest::newRow("fitted tables, 4:2:0") << fitted << corner << JpegBlockCoding::Recoded;
        Source fittedRestarts = fitted;
        fittedRestarts.Encoding.restartRows = 1;
        QTest::newRow("fitted tables, 4:2:0, restart every row")
            << fittedRestarts << corner << JpegBlockCoding::Recoded;
        Source fittedGrey = stampSource(1, 1, JpegInk::Gray);
        fittedGrey.Encoding.optimize = true;
        fittedGrey.Encoding.restartRows = 2;
        QTest::newRow("fitted tables, grey, restart every 2 rows")
            << fittedGrey << at(StringAlignmentCenter, StringAlignmentNear)
            << JpegBlockCoding::Recoded;
    }
    void splicedIsTheCoefficientPath() {
        QFETCH(Source, picture);
        QFETCH(RenderSettings, settings);
        QFETCH(JpegBlockCoding, coding);
        const testutils::Sandbox sandbox;
        const QByteArray bytes = testutils::libjpegBytes(
            testutils::photoLike(picture.Width, picture.Height), picture.Encoding);
        const QString path = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString splicedPath = sandbox.path(QStringLiteral("spliced.jpg"));
        const QString wholePath = sandbox.path(QStringLiteral("whole.jpg"));
        JpegBlockCoding made = JpegBlockCoding::Coefficients;
        JpegBlockCoding unspliced = JpegBlockCoding::Spliced;
        QCOMPARE(stampKeep(path, splicedPath, settings, true, made), QString());
        QCOMPARE(stampKeep(path, wholePath, settings, false, unspliced), QString());
        QCOMPARE(made, coding);
        QCOMPARE(unspliced, JpegBlockCoding::Coefficients);
        const QByteArray spliced = testutils::readAll(splicedPath);
        const QByteArray whole = testutils::readAll(wholePath);

        // The full check passes and changes nothing.
        const QString verifiedPath = sandbox.path(QStringLiteral("verified.jpg"));
        JpegBlockCoding verified = JpegBlockCoding::Coefficients;
        QCOMPARE(stampKeep(path, verifiedPath, settings, true, verified, true), QString());
        QCOMPARE(verified, coding);
        QVERIFY(testutils::readAll(verifiedPath) == spliced);

        // A splice keeps the source's own coding; a recode has tables of its
        // own, as the coefficient path has for such a source.
        if (coding == JpegBlockCoding::Spliced) {
            QCOMPARE(codingSegments(spliced), codingSegments(bytes));
        } else if (coding == JpegBlockCoding::Recoded) {
            QVERIFY(codingSegments(spliced) != codingSegments(bytes));
        }

        QCOMPARE(testutils::differingCoefficients(spliced, whole), QString());
        const QImage decoded = testutils::libjpegDecode(spliced);
        QVERIFY(!decoded.isNull());
        QVERIFY(decoded == testutils::libjpegDecode(whole));
        QVERIFY(decoded != testutils::libjpegDecode(bytes));
    }

    // A table with an all-ones code, which libjpeg refuses (the standard DC
    // table with its 9-bit code moved to the all-ones 8-bit one; the picture
    // never uses it): the splice takes no source libjpeg cannot read, and
    // the file is as damaged as the coefficient path finds it, with no
    // result written.
    void aTableLibjpegRefusesIsNotSpliced() {
        QByteArray bytes =
            testutils::libjpegBytes(testutils::photoLike(64, 48), stampSource(2, 2).Encoding);
        const qsizetype dht = bytes.indexOf(QByteArray("\xFF\xC4", 2));
        QVERIFY(dht > 0);
        QCOMPARE(static_cast<uchar>(bytes[dht + 4]), uchar{0x00});   // DC, slot 0
        QCOMPARE(static_cast<uchar>(bytes[dht + 5 + 7]), uchar{1});  // one 8-bit code
        QCOMPARE(static_cast<uchar>(bytes[dht + 5 + 8]), uchar{1});  // one 9-bit code
        bytes[dht + 5 + 7] = 2;
        bytes[dht + 5 + 8] = 0;
        JpegEntropyScan scan;
        QString why;
        QVERIFY(!ReadEntropyScan(bytes, scan, why));
        const testutils::Sandbox sandbox;
        const QString path = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const RenderSettings settings;
        JpegBlockCoding made = JpegBlockCoding::Spliced;
        const QString spliced =
            stampKeep(path, sandbox.path(QStringLiteral("a.jpg")), settings, true, made);
        const QString whole =
            stampKeep(path, sandbox.path(QStringLiteral("b.jpg")), settings, false, made);
        QVERIFY2(spliced.contains(QStringLiteral("damaged")), qPrintable(spliced));
        QCOMPARE(spliced, whole);
        QVERIFY(!QFileInfo::exists(sandbox.path(QStringLiteral("a.jpg"))));
    }

    // The full check compares every block: a result that holds other blocks
    // than the intended ones fails it.
    void fullCheckFindsAnotherBlock() {
        const QByteArray bytes = testutils::libjpegBytes(testutils::photoLike(96, 64), {});
        JpegEntropyScan scan;
        QString why;
        QVERIFY(ReadEntropyScan(bytes, scan, why));
        ScanIndex index;
        index.Every = scan.McuColumns;
        QVERIFY(WalkEntropyScan(bytes, scan, index.Starts, why));
        ReplacedMcus replaced;
        const qint64 mcu = scan.McuColumns + 2;
        QVERIFY(DecodeMcus(bytes, scan, index, mcu, mcu, replaced[mcu]));
        replaced[mcu][0] = static_cast<std::int16_t>(replaced[mcu][0] + 3);
        QByteArray out = bytes.left(scan.HeaderEnd);
        QVERIFY2(SpliceEntropyScan(bytes, scan, index, replaced, out, why), qPrintable(why));
        QVERIFY(ResultHoldsIntended(bytes, out, scan, replaced));
        replaced[mcu][64 + 1] = static_cast<std::int16_t>(replaced[mcu][64 + 1] + 1);
        QVERIFY(!ResultHoldsIntended(bytes, out, scan, replaced));
        QVERIFY(!ResultHoldsIntended(bytes, out, scan, ReplacedMcus()));
    }
};

QTEST_MAIN(TestJpegKeepSplice)
#include "test_jpeg_keep_splice.moc"
