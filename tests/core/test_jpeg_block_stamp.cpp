/*
 * Tests JpegBlockStamp, which stamps a watermark into a JPEG by replacing only the MCUs the mark
 * touches instead of re-encoding the whole picture. Each test writes a libjpeg-made source into a
 * sandbox and runs stampBlocks, which calls Read, Stamp and Write with fallback checks in between.
 * It then compares decodes: outside the touched MCUs the result must equal the source pixel for
 * pixel, and inside it must come close to the pixel path's drawing encoded again. Further tests
 * cover stamping twice, strip-wise stamping giving identical bytes, modes giving way with a
 * reason, and the file sizes of Exact and KeepQuality results.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>

#include "block_stamp_checks.h"
#include "core/errors.h"
#include "core/export/jpeg_block_stamp.h"
#include "core/gdip/gdip_startup.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "jpeg_fixtures.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using testutils::differencesOutside;
using testutils::JpegEncoding;
using testutils::JpegInk;
using testutils::photoLike;
using testutils::touchedArea;

namespace {

// Quality 90 unless a test changes it. lumaH and lumaV are the luma sampling factors, so (2, 2) is
// 4:2:0, (2, 1) is 4:2:2 and (1, 1) is 4:4:4.
JpegEncoding encoding(int lumaH, int lumaV, bool progressive = false, int restartRows = 0,
                      JpegInk ink = JpegInk::Rgb) {
    JpegEncoding e;
    e.quality = 90;
    e.lumaH = lumaH;
    e.lumaV = lumaV;
    e.progressive = progressive;
    e.restartRows = restartRows;
    e.ink = ink;
    return e;
}

// Only placement and angle are set; every other setting keeps its default.
RenderSettings placed(int horz, int vert, int angle) {
    RenderSettings settings;
    settings.HorzPlacement = horz;
    settings.VertPlacement = vert;
    settings.Angle = angle;
    return settings;
}

WatermarkStyle markStyle() {
    WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
    style.FontSize = 40;
    return style;
}

// The sampling of a JPEG: its MCU's size in pixels.
QSize mcuSize(const JpegEncoding& e) {
    // Greyscale has one component, so its MCU is a single 8×8 block. For colour, a factor of 0 or
    // less counts as 2: encoding(2, 1) gives 16×8, and encoding(2, 2) gives 16×16.
    if (e.ink == JpegInk::Gray) return QSize(8, 8);
    return QSize(8 * (e.lumaH > 0 ? e.lumaH : 2), 8 * (e.lumaV > 0 ? e.lumaV : 2));
}

// Peak signal-to-noise ratio of `a` against `b` over the masked pixels.
double psnrInside(const QImage& a, const QImage& b, const QImage& mask) {
    // a, b and mask must have the same size. The mask is read one byte per pixel, and any non-zero
    // byte counts the pixel in.
    double squares = 0;
    qint64 samples = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (mask.constScanLine(y)[x] == 0) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                squares += d * d;
            }
            samples += 3;
        }
    }
    // Returns 99 when nothing is masked or when the pixels are identical, a value above every
    // threshold used here, so that case never fails.
    if (samples == 0 || squares == 0) return 99.0;
    // This is 10·log10(255²/MSE). For example, a mean squared error of 1 gives about 48.1 dB,
    // which passes the 45 dB bar.
    return 10.0 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(samples)));
}

// Stamps `source` in `mode` into `result`; the fallback when there was one.
QString stampBlocks(const QString& source, const QString& result, JpegResults mode,
                    const RenderSettings& settings, int* replaced = nullptr,
                    JpegBlockStampPolicy policy = {}) {
    // If the file cannot be read, an empty array is passed on, so that Read reports the problem
    // for that source.
    const Result<QByteArray> bytes = ReadJpegSource(source);
    Result<JpegBlockStamp> read =
        JpegBlockStamp::Read(source, bytes ? *bytes : QByteArray(), mode, policy);
    // A non-empty return means no stamp was written: either the problem text or the fallback
    // reason. Success returns an empty string.
    if (!read) return read.Problem().Text();
    JpegBlockStamp& blocks = *read;
    if (!blocks.Fallback().isEmpty()) return blocks.Fallback();
    if (std::optional<Failure> failure = blocks.Stamp(markStyle(), settings)) {
        return failure->Text();
    }
    // Stamp may still choose a fallback after a clean Read, so the check runs again before Write;
    // in that case nothing is written.
    if (!blocks.Fallback().isEmpty()) return blocks.Fallback();
    blocks.Write(result, PictureMetadata(), LinkPolicy());
    // replaced is set only on success, so callers that start it at -1 can tell when it was never
    // filled.
    if (replaced != nullptr) *replaced = blocks.ReplacedMcus();
    return QString();
}

// What the pixel path draws on the source's decode.
QImage stampedPixels(const QImage& clean, const RenderSettings& settings) {
    QImage stamped = clean.copy();
    // A truthy result from DrawWatermark is treated as failure, and a null image makes the
    // caller's isNull check fail.
    if (DrawWatermark(stamped, markStyle(), settings)) return QImage();
    return stamped;
}

// `picture` in the grey libjpeg makes of it when it writes a greyscale JPEG
// (its fixed-point luma weights), as red, green and blue alike.
QImage libjpegGrey(const QImage& picture) {
    QImage grey = picture.copy();
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // The three weights sum to 65536, and adding 32768 rounds before the shift. White
            // (255, 255, 255) gives (65536·255 + 32768) >> 16 = 255.
            const int luma =
                (19595 * qRed(row[x]) + 38470 * qGreen(row[x]) + 7471 * qBlue(row[x]) + 32768) >>
                16;
            row[x] = qRgb(luma, luma, luma);
        }
    }
    return grey;
}

// The picture djpeg decodes, or null when djpeg is not installed.
QImage djpegDecode(const QString& path) {
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) return QImage();
    QProcess process;
    process.start(djpeg, {QStringLiteral("-ppm"), path});
    // A timeout after 30 seconds or a non-zero exit also gives a null image, which the caller
    // treats as djpeg being unavailable.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return QImage();
    // Converting to RGB32 makes the pixels of both djpeg decodes compare format for format.
    return QImage::fromData(process.readAllStandardOutput(), "PPM")
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// These let addColumn and QFETCH carry the three types through the data tables.
Q_DECLARE_METATYPE(JpegEncoding)
Q_DECLARE_METATYPE(RenderSettings)
Q_DECLARE_METATYPE(JpegResults)

// JPEG results stamped in the DCT domain: what is kept bit for bit, what is
// encoded again, and where the modes give way to a re-encode.
class TestJpegBlockStamp : public QObject {
    Q_OBJECT
  private:
    // initTestCase runs before any other test, so a failed startup stops the run before any
    // stamping is done.
    GdiplusSession session_;

  private Q_SLOTS:
    void initTestCase() { QCOMPARE(session_.StartupStatus(), Ok); }

    // Outside the MCUs the mark changes (and their one-pixel rim), the result
    // decodes to exactly the source's decode; exactly the changed MCUs are
    // replaced; inside, exact mode is the pixel path at quality 100.
    void fidelity_data() {
        QTest::addColumn<JpegEncoding>("source");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<RenderSettings>("settings");
        QTest::addColumn<JpegResults>("mode");
        // The centred mark, turned by 20 degrees, is used with every source encoding below.
        const RenderSettings turned = placed(StringAlignmentCenter, StringAlignmentCenter, 20);
        struct Source {
            const char* name;
            JpegEncoding encoding;
            QSize size;
        };
        JpegEncoding optimized = encoding(2, 2);
        optimized.optimize = true;
        JpegEncoding scanPerComponent = encoding(2, 2);
        scanPerComponent.scanPerComponent = true;
        // This covers every sampling, greyscale, progressive coding, restart markers, fitted
        // Huffman tables and a scan per component. The odd sizes leave partial MCUs: 333 = 20·16 +
        // 13 and 217 = 13·16 + 9.
        const Source sources[] = {
            {"baseline 4:2:0", encoding(2, 2), QSize(320, 240)},
            {"progressive 4:2:0", encoding(2, 2, true), QSize(320, 240)},
            {"4:2:2", encoding(2, 1), QSize(320, 240)},
            {"4:4:4", encoding(1, 1), QSize(320, 240)},
            {"greyscale", encoding(1, 1, false, 0, JpegInk::Gray), QSize(320, 240)},
            {"odd size 4:2:0", encoding(2, 2), QSize(333, 217)},
            {"odd size 4:2:2 progressive", encoding(2, 1, true), QSize(301, 199)},
            {"restart markers", encoding(2, 2, false, 1), QSize(333, 217)},
            {"fitted Huffman tables", optimized, QSize(320, 240)},
            {"a scan per component", scanPerComponent, QSize(333, 217)},
        };
        // Ten sources in two modes give 20 rows.
        for (const Source& source : sources) {
            for (JpegResults mode : {JpegResults::Exact, JpegResults::KeepQuality}) {
                const char* modeName = mode == JpegResults::Exact ? "exact" : "keep";
                QTest::addRow("%s, %s", source.name, modeName)
                    << source.encoding << source.size << turned << mode;
            }
        }
        struct Place {
            const char* name;
            int horz, vert, angle;
        };
        const Place places[] = {
            {"top left corner", StringAlignmentNear, StringAlignmentNear, 0},
            {"top edge", StringAlignmentCenter, StringAlignmentNear, 0},
            {"top right corner", StringAlignmentFar, StringAlignmentNear, 0},
            {"right edge", StringAlignmentFar, StringAlignmentCenter, 0},
            {"bottom right corner", StringAlignmentFar, StringAlignmentFar, 0},
            {"bottom edge", StringAlignmentCenter, StringAlignmentFar, 0},
            {"bottom left corner", StringAlignmentNear, StringAlignmentFar, 0},
            {"left edge", StringAlignmentNear, StringAlignmentCenter, 0},
            {"left edge, turned out of the picture", StringAlignmentNear, StringAlignmentCenter,
             -30},
        };
        // Nine placements on the odd 333×217 4:2:0 picture give 18 more rows, so the mark reaches
        // each edge and corner where the MCUs are partial.
        for (const Place& place : places) {
            for (JpegResults mode : {JpegResults::Exact, JpegResults::KeepQuality}) {
                const char* modeName = mode == JpegResults::Exact ? "exact" : "keep";
                QTest::addRow("odd size, %s, %s", place.name, modeName)
                    << encoding(2, 2) << QSize(333, 217)
                    << placed(place.horz, place.vert, place.angle) << mode;
            }
        }
    }
    void fidelity() {
        QFETCH(JpegEncoding, source);
        QFETCH(QSize, size);
        QFETCH(RenderSettings, settings);
        QFETCH(JpegResults, mode);
        const testutils::Sandbox sandbox;
        const QByteArray bytes =
            testutils::libjpegBytes(photoLike(size.width(), size.height()), source);
        const QString sourcePath = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString resultPath = sandbox.path(QStringLiteral("result.jpg"));
        int replaced = -1;
        // replaced starts at -1, so a call that never reports a count cannot match touchedMcus.
        QCOMPARE(stampBlocks(sourcePath, resultPath, mode, settings, &replaced), QString());

        const QImage clean = testutils::libjpegDecode(bytes);
        const QImage stamped = stampedPixels(clean, settings);
        QVERIFY(!stamped.isNull());
        int touchedMcus = 0;
        // touchedArea compares the clean decode with the pixel path's drawing, grid-aligned to the
        // source's MCU size, and counts the MCUs that changed.
        const QImage touched = touchedArea(clean, stamped, mcuSize(source), &touchedMcus);
        QVERIFY(touchedMcus > 0);
        // The block path must replace exactly the MCUs the pixel path would change, no more and no
        // fewer.
        QCOMPARE(replaced, touchedMcus);
        const QImage result = testutils::libjpegDecode(testutils::readAll(resultPath));
        QCOMPARE(result.size(), clean.size());
        // Every pixel outside the touched area must decode exactly as the source did.
        QCOMPARE(differencesOutside(result, clean, touched), 0);

        // Inside the replaced MCUs, the stamped pixels encoded with the
        // result's tables and the source's sampling: quality 100 for exact
        // (with 4:2:0, that is the re-encode's result), the source's quality
        // for keep. (Their edge pixels' chroma still blends in the
        // neighbours', which are the source's in the result.)
        const QImage mcus = touchedArea(clean, stamped, mcuSize(source), nullptr, 0);
        JpegEncoding same = source;
        // Progressive coding is turned off for the reference because only the decoded pixels are
        // compared.
        same.progressive = false;
        if (mode == JpegResults::Exact) same.quality = 100;
        const QImage reference = testutils::libjpegDecode(testutils::libjpegBytes(
            source.ink == JpegInk::Gray ? libjpegGrey(stamped) : stamped, same));
        const double psnr = psnrInside(result, reference, mcus);
        QVERIFY2(psnr >= 45.0, qPrintable(QString::number(psnr)));
        // Only for 16×16 MCUs (4:2:0) does exact mode also have to match WriteJpegFile's re-encode
        // of the stamped picture within 45 dB.
        if (mode == JpegResults::Exact && mcuSize(source) == QSize(16, 16)) {
            WriteJpegFile(stamped, sandbox.path(QStringLiteral("reencoded.jpg")));
            const QImage reencoded = testutils::libjpegDecode(
                testutils::readAll(sandbox.path(QStringLiteral("reencoded.jpg"))));
            const double againstReencode = psnrInside(result, reencoded, mcus);
            QVERIFY2(againstReencode >= 45.0, qPrintable(QString::number(againstReencode)));
        }
    }

    // djpeg, an outside judge, decodes the result to the source's pixels
    // outside the mark's MCUs.
    void djpegSeesTheSourceOutsideTheMark() {
        const testutils::Sandbox sandbox;
        const QByteArray bytes = testutils::libjpegBytes(photoLike(333, 217), encoding(2, 2));
        const QString sourcePath = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString resultPath = sandbox.path(QStringLiteral("result.jpg"));
        const RenderSettings settings = placed(StringAlignmentFar, StringAlignmentFar, 15);
        QCOMPARE(stampBlocks(sourcePath, resultPath, JpegResults::Exact, settings), QString());
        const QImage clean = djpegDecode(sourcePath);
        // Skips when djpeg is absent, after the stamp itself has already been checked.
        if (clean.isNull()) QSKIP("djpeg is not installed");
        const QImage result = djpegDecode(resultPath);
        QCOMPARE(result.size(), clean.size());
        // The source is 4:2:0, so the touched area uses 16×16 MCUs.
        const QImage touched = touchedArea(clean, stampedPixels(clean, settings), QSize(16, 16));
        QCOMPARE(differencesOutside(result, clean, touched), 0);
        // Requires that the mark really changed the picture, so the equality outside it is not
        // trivially met.
        QVERIFY(result != clean);
    }

    // A mark that falls wholly off the picture changes no block.
    void markOffThePictureKeepsEveryPixel_data() {
        QTest::addColumn<JpegResults>("mode");
        QTest::newRow("exact") << JpegResults::Exact;
        QTest::newRow("keep") << JpegResults::KeepQuality;
    }
    void markOffThePictureKeepsEveryPixel() {
        QFETCH(JpegResults, mode);
        const testutils::Sandbox sandbox;
        const QByteArray bytes = testutils::libjpegBytes(photoLike(200, 120), encoding(2, 2));
        const QString sourcePath = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString resultPath = sandbox.path(QStringLiteral("result.jpg"));
        int replaced = -1;
        // Near/Near turned by 180 degrees places the mark wholly off the picture.
        QCOMPARE(stampBlocks(sourcePath, resultPath, mode,
                             placed(StringAlignmentNear, StringAlignmentNear, 180), &replaced),
                 QString());
        QCOMPARE(replaced, 0);
        // With no MCU replaced, the result must decode identically to the source in both modes.
        QCOMPARE(testutils::libjpegDecode(testutils::readAll(resultPath)),
                 testutils::libjpegDecode(bytes));
    }

    // Stamping an exact result again touches only the mark's blocks: there
    // is no loss that adds up outside it.
    void secondStampTouchesOnlyTheMark() {
        const testutils::Sandbox sandbox;
        const QByteArray bytes = testutils::libjpegBytes(photoLike(333, 217), encoding(2, 2));
        const QString sourcePath = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString firstPath = sandbox.path(QStringLiteral("first.jpg"));
        const QString secondPath = sandbox.path(QStringLiteral("second.jpg"));
        const RenderSettings first = placed(StringAlignmentNear, StringAlignmentNear, 0);
        const RenderSettings second = placed(StringAlignmentFar, StringAlignmentFar, -10);
        QCOMPARE(stampBlocks(sourcePath, firstPath, JpegResults::Exact, first), QString());
        // The second stamp reads the first result as its source.
        QCOMPARE(stampBlocks(firstPath, secondPath, JpegResults::Exact, second), QString());
        const QImage once = testutils::libjpegDecode(testutils::readAll(firstPath));
        const QImage twice = testutils::libjpegDecode(testutils::readAll(secondPath));
        // The area is measured against the first result, because that is what the second stamp
        // changes.
        const QImage touched = touchedArea(once, stampedPixels(once, second), QSize(16, 16));
        QCOMPARE(differencesOutside(twice, once, touched), 0);
        // The first mark is still there, untouched by the second stamp.
        const QImage clean = testutils::libjpegDecode(bytes);
        const QImage firstMark = touchedArea(clean, stampedPixels(clean, first), QSize(16, 16));
        QVERIFY(differencesOutside(twice, clean, firstMark) > 0);
        QCOMPARE(differencesOutside(twice, once, touched), 0);
    }

    // A source coefficient that quality 100 cannot hold in baseline coding:
    // exact mode gives way to a re-encode, keep mode copies it as it is.
    void outOfRangeCoefficient() {
        const testutils::Sandbox sandbox;
        JpegEncoding coarse = encoding(2, 2);
        coarse.quality = 50;
        // The coarse quality-50 source is altered by withCoefficient, and the decode check
        // confirms it is still a readable JPEG.
        const QByteArray bytes = testutils::withCoefficient(
            testutils::libjpegBytes(photoLike(320, 240), coarse), 1, 120);
        QVERIFY(!testutils::libjpegDecode(bytes).isNull());
        const QString sourcePath = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString resultPath = sandbox.path(QStringLiteral("result.jpg"));
        const RenderSettings settings = placed(StringAlignmentFar, StringAlignmentFar, 0);
        // Exact mode must give way, with a reason that mentions coefficients.
        QVERIFY(stampBlocks(sourcePath, resultPath, JpegResults::Exact, settings)
                    .contains(QStringLiteral("coefficients")));
        // The failed exact attempt must leave no file, so the KeepQuality run below writes to an
        // empty path.
        QVERIFY(!QFile::exists(resultPath));
        QCOMPARE(stampBlocks(sourcePath, resultPath, JpegResults::KeepQuality, settings),
                 QString());
        const QImage clean = testutils::libjpegDecode(bytes);
        const QImage touched = touchedArea(clean, stampedPixels(clean, settings), QSize(16, 16));
        // In keep mode the source coefficients are copied, so the result outside the mark still
        // decodes to the source.
        QCOMPARE(differencesOutside(testutils::libjpegDecode(testutils::readAll(resultPath)), clean,
                                    touched),
                 0);
    }

    // The band under the mark is stamped a strip of MCU rows at a time; the
    // strips' seams leave no trace: a band cut into strips of one or a few
    // rows gives the same bytes as the band taken whole.
    void stripsGiveTheSameResult_data() {
        QTest::addColumn<JpegEncoding>("encoding");
        QTest::addColumn<JpegResults>("mode");
        QTest::newRow("4:2:0, exact") << encoding(2, 2) << JpegResults::Exact;
        QTest::newRow("4:2:0, keep") << encoding(2, 2) << JpegResults::KeepQuality;
        QTest::newRow("4:4:4, exact") << encoding(1, 1) << JpegResults::Exact;
        QTest::newRow("grey, keep")
            << encoding(1, 1, false, 0, JpegInk::Gray) << JpegResults::KeepQuality;
    }
    void stripsGiveTheSameResult() {
        QFETCH(JpegEncoding, encoding);
        QFETCH(JpegResults, mode);
        const testutils::Sandbox sandbox;
        const QString sourcePath = sandbox.write(
            QStringLiteral("photo.jpg"), testutils::libjpegBytes(photoLike(333, 217), encoding));
        const RenderSettings settings = placed(StringAlignmentFar, StringAlignmentFar, 15);
        const QString whole = sandbox.path(QStringLiteral("whole.jpg"));
        int replaced = 0;
        QCOMPARE(stampBlocks(sourcePath, whole, mode, settings, &replaced), QString());
        QVERIFY(replaced > 0);
        // Budgets of 1 and 4096 pixels passed through JpegBlockStampPolicy must cut the band into
        // strips, yet give the same MCU count and byte-identical files.
        for (qint64 pixels : {qint64{1}, qint64{4096}}) {
            const QString cut = sandbox.path(QStringLiteral("strips%1.jpg").arg(pixels));
            int replacedInStrips = 0;
            QCOMPARE(stampBlocks(sourcePath, cut, mode, settings, &replacedInStrips,
                                 JpegBlockStampPolicy{pixels}),
                     QString());
            QCOMPARE(replacedInStrips, replaced);
            QVERIFY(testutils::readAll(cut) == testutils::readAll(whole));
        }
    }

    // Where a mode cannot apply, it says why and writes nothing.
    void fallbacks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QImage picture = photoLike(64, 48);
        QTest::newRow("CMYK") << "photo.jpg"
                              << testutils::libjpegBytes(
                                     picture, encoding(2, 2, false, 0, JpegInk::CmykAdobe))
                              << "CMYK";
        QTest::newRow("YCCK") << "photo.jpg"
                              << testutils::libjpegBytes(
                                     picture, encoding(2, 2, false, 0, JpegInk::YcckAdobe))
                              << "CMYK";
        // A real BMP written through QBuffer under a .bmp name must be refused as not a JPEG.
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        QTest::newRow("BMP") << "photo.bmp" << bmp << "not a JPEG";
        // EXIF orientation 6 is added to an otherwise plain JPEG.
        const QByteArray turned = metadatafixtures::WithSegments(
            testutils::libjpegBytes(picture),
            {metadatafixtures::ExifSegment(metadatafixtures::ExifBlock({6, false, QSize()}))});
        QTest::newRow("turned by EXIF") << "photo.jpg" << turned << "orientation 6";
        const QByteArray plain = testutils::libjpegBytes(picture);
        // Keeping only the first two thirds of the bytes cuts the entropy-coded data.
        QTest::newRow("cut short") << "photo.jpg" << plain.left(plain.size() * 2 / 3) << "damaged";
        // A sequential file whose first component's scan comes again at the
        // end: the decoder fills that component's rows a second time.
        JpegEncoding separate = encoding(2, 2);
        separate.scanPerComponent = true;
        QByteArray twice = testutils::libjpegBytes(picture, separate);
        // firstScan and secondScan are the first two SOS markers, so the bytes between them are
        // the whole first scan.
        const qsizetype firstScan = twice.indexOf("\xFF\xDA");
        const qsizetype secondScan = twice.indexOf("\xFF\xDA", firstScan + 2);
        // The first scan is copied in just before the last two bytes, ahead of the end marker, so
        // it comes a second time.
        twice.insert(twice.size() - 2, twice.mid(firstScan, secondScan - firstScan));
        QTest::newRow("a component coded twice") << "photo.jpg" << twice << "not coded in order";
        // The same file ending after its first scan: the other components
        // were never coded, so they have no table.
        const QByteArray separated = testutils::libjpegBytes(picture, separate);
        qsizetype end = separated.indexOf("\xFF\xDA") + 2;
        // Walks from the first SOS to the next real marker: an 0xFF not followed by a stuffed 0x00
        // and not by a restart marker (0xD0–0xD7, where masking with 0xF8 gives 0xD0).
        while (end + 1 < separated.size() &&
               !(static_cast<uchar>(separated[end]) == 0xFF &&
                 static_cast<uchar>(separated[end + 1]) != 0x00 &&
                 (static_cast<uchar>(separated[end + 1]) & 0xF8) != 0xD0)) {
            ++end;
        }
        QTest::newRow("components without a scan")
            << "photo.jpg" << separated.left(end) + QByteArray("\xFF\xD9") << "no scan";
        // A progressive file that ends properly after its first scan, the DC
        // of every component: a decoder smooths what the missing scans would
        // have added, and a sequential result would not be smoothed.
        const QByteArray progressive = testutils::libjpegBytes(picture, encoding(2, 2, true));
        // The first SOS is the DC scan and the second is the first AC scan, so cutting at acScan
        // keeps only the DC.
        const qsizetype dcScan = progressive.indexOf("\xFF\xDA");
        const qsizetype acScan = progressive.indexOf("\xFF\xDA", dcScan + 2);
        QTest::newRow("progressive without its AC scans")
            << "photo.jpg" << progressive.left(acScan) + QByteArray("\xFF\xD9") << "unfinished";
    }
    void fallbacks() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const testutils::Sandbox sandbox;
        const QString sourcePath = sandbox.write(name, bytes);
        const QString resultPath = sandbox.path(QStringLiteral("result.jpg"));
        // Each reason must hold in both modes, and neither mode may leave a result file behind.
        for (JpegResults mode : {JpegResults::Exact, JpegResults::KeepQuality}) {
            const QString fallback = stampBlocks(sourcePath, resultPath, mode, RenderSettings());
            QVERIFY2(fallback.contains(reason), qPrintable(fallback));
            QVERIFY(!QFile::exists(resultPath));
        }
    }

    // What cannot be read at all fails, naming the file.
    void unreadableSourceFailsWithItsName() {
        const testutils::Sandbox sandbox;
        const QString sourcePath = sandbox.write(
            QStringLiteral("broken.jpg"), QByteArrayLiteral("\xFF\xD8\xFF\xE0 not a real JPEG"));
        const Result<JpegBlockStamp> blocks =
            JpegBlockStamp::Read(sourcePath, *ReadJpegSource(sourcePath), JpegResults::Exact);
        QVERIFY2(!blocks, "a broken source was read");
        QVERIFY2(blocks.Problem().Message.contains(QStringLiteral("broken.jpg")),
                 qPrintable(blocks.Problem().Message));
    }

    // Keep results are about the source's size, also beside a source whose
    // Huffman tables were fitted to it; exact results are larger.
    void keepQualityIsAboutTheSourcesSize_data() {
        QTest::addColumn<bool>("fitted");
        QTest::newRow("standard Huffman tables") << false;
        QTest::newRow("fitted Huffman tables") << true;
    }
    void keepQualityIsAboutTheSourcesSize() {
        QFETCH(bool, fitted);
        const testutils::Sandbox sandbox;
        JpegEncoding e = encoding(2, 2);
        e.quality = 85;
        e.optimize = fitted;
        const QByteArray bytes = testutils::libjpegBytes(photoLike(640, 480), e);
        const QString sourcePath = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString keepPath = sandbox.path(QStringLiteral("keep.jpg"));
        const QString exactPath = sandbox.path(QStringLiteral("exact.jpg"));
        const RenderSettings settings = placed(StringAlignmentFar, StringAlignmentFar, 0);
        QCOMPARE(stampBlocks(sourcePath, keepPath, JpegResults::KeepQuality, settings), QString());
        QCOMPARE(stampBlocks(sourcePath, exactPath, JpegResults::Exact, settings), QString());
        const qint64 keepSize = QFileInfo(keepPath).size();
        // Integer arithmetic allows 5%: for example, a 100000-byte source lets the keep result
        // reach 105000 bytes.
        QVERIFY2(keepSize <= bytes.size() * 105 / 100,
                 qPrintable(QStringLiteral("%1 against %2").arg(keepSize).arg(bytes.size())));
        // Exact must be larger than keep, since it replaces MCUs at quality 100.
        QVERIFY(QFileInfo(exactPath).size() > keepSize);
    }
};

QTEST_MAIN(TestJpegBlockStamp)
#include "test_jpeg_block_stamp.moc"
