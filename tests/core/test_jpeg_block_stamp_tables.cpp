#include <QtTest>
#include <array>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/stamp_file.h"
#include "core/gdip/gdip_startup.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

using namespace marquetta;

namespace {

using QuantTable = std::array<int, DCTSIZE2>;  // in the file's zigzag order

// Where one quantisation table's DQT segment lies in a JPEG.
struct DqtSegment {
    qsizetype Start = -1;  // of the marker
    qsizetype End = -1;    // just past the segment
    QuantTable Values{};
};

int byteAt(const QByteArray& bytes, qsizetype i) {
    return static_cast<uchar>(bytes[i]);
}

// The DQT segment that defines `table` first, read as libjpeg writes one: a
// single table per segment.
DqtSegment findTable(const QByteArray& bytes, int table) {
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && byteAt(bytes, at) == 0xFF && byteAt(bytes, at + 1) != 0xDA) {
        const qsizetype end = at + 2 + (byteAt(bytes, at + 2) << 8 | byteAt(bytes, at + 3));
        if (byteAt(bytes, at + 1) == 0xDB && (byteAt(bytes, at + 4) & 0x0F) == table) {
            DqtSegment segment{at, end, {}};
            const bool wide = byteAt(bytes, at + 4) >> 4;
            for (int k = 0; k < DCTSIZE2; ++k) {
                segment.Values[k] =
                    wide ? byteAt(bytes, at + 5 + 2 * k) << 8 | byteAt(bytes, at + 6 + 2 * k)
                         : byteAt(bytes, at + 5 + k);
            }
            return segment;
        }
        at = end;
    }
    return {};
}

// A DQT segment defining `table` with `values`, in 16 bits when one needs it.
QByteArray dqtSegment(int table, const QuantTable& values) {
    const bool wide = *std::max_element(values.begin(), values.end()) > 255;
    QByteArray segment("\xFF\xDB");
    const int length = 3 + DCTSIZE2 * (wide ? 2 : 1);
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    segment += static_cast<char>((wide ? 0x10 : 0x00) | table);
    for (int value : values) {
        if (wide) segment += static_cast<char>(value >> 8);
        segment += static_cast<char>(value & 0xFF);
    }
    return segment;
}

// `bytes` with entry `zigzag` of quantisation table `table` set to `value`,
// which a decoder takes as it stands: libjpeg's own table API would never
// write a 0 or an entry that needs 16 bits in an 8-bit picture.
QByteArray withQuantEntry(const QByteArray& bytes, int table, int zigzag, int value) {
    DqtSegment segment = findTable(bytes, table);
    if (segment.Start < 0) return {};
    segment.Values[zigzag] = value;
    return bytes.left(segment.Start) + dqtSegment(table, segment.Values) + bytes.mid(segment.End);
}

// `bytes`, a file of one scan per component, with quantisation table 0
// defined anew (every entry doubled) before its second scan: the first
// component was quantised with the old table, the slot now holds another.
QByteArray withTableRedefinedBetweenScans(const QByteArray& bytes) {
    DqtSegment segment = findTable(bytes, 0);
    if (segment.Start < 0) return {};
    for (int& value : segment.Values) value = std::min(255, value * 2);
    const qsizetype firstScan = bytes.indexOf("\xFF\xDA");
    const qsizetype secondScan = bytes.indexOf("\xFF\xDA", firstScan + 2);
    if (firstScan < 0 || secondScan < 0) return {};
    return bytes.left(secondScan) + dqtSegment(0, segment.Values) + bytes.mid(secondScan);
}

QByteArray sourceJpeg(bool scanPerComponent = false) {
    testutils::JpegEncoding encoding;
    encoding.quality = 90;
    encoding.scanPerComponent = scanPerComponent;
    return testutils::libjpegBytes(testutils::photoLike(333, 217), encoding);
}

// Plain ramps: a block of a ramp in x plus a ramp in y has no coefficient
// off its first row and column, so nothing is coded at the last one.
QByteArray smoothJpeg() {
    QImage picture(333, 217, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x * 255 / 333, y * 255 / 217, (x + y) * 255 / 550));
        }
    }
    testutils::JpegEncoding encoding;
    encoding.quality = 90;
    return testutils::libjpegBytes(picture, encoding);
}

StampJob jobIn(JpegResults mode) {
    StampJob job;
    job.Style = testutils::designedStyle(QStringLiteral("Marquetta"));
    job.Style.FontSize = 40;
    job.Settings.HorzPlacement = StringAlignmentFar;
    job.Settings.VertPlacement = StringAlignmentFar;
    job.Settings.Angle = 15;
    job.FormatIndex = static_cast<int>(BatchFormat::Jpg);
    job.MakeBackup = true;
    job.Jpeg = mode;
    return job;
}

// `bytes` stamped as marquetta-batch stamps a file: the outcome, and the
// result's bytes in `result`.
StampOutcome stampFile(const testutils::Sandbox& sandbox, const QByteArray& bytes,
                       const StampJob& job, QByteArray& result) {
    const QString source = sandbox.write(QStringLiteral("photo.jpg"), bytes);
    const BatchPlan plan = MakeBatchPlan({source}, job.FormatIndex, job.MakeBackup, nullptr);
    if (plan.Files.size() != 1) return {{}, Failure{QStringLiteral("no plan"), {}}, {}, {}, {}};
    const StampOutcome outcome = StampFile(plan.Files[0], job);
    if (outcome.Written.size() == 1) result = testutils::readAll(outcome.Written[0]);
    return outcome;
}

QString problemOf(const StampOutcome& outcome) {
    return outcome.Problem ? outcome.Problem->Text() : QString();
}

}  // namespace

Q_DECLARE_METATYPE(JpegResults)

// Source quantisation tables that a DCT-domain result cannot hand to the
// encoder as they stand, stamped through the batch's one route per file.
class TestJpegBlockStampTables : public QObject {
    Q_OBJECT
  private:
    GdiplusSession session_;

  private Q_SLOTS:
    void initTestCase() { QCOMPARE(session_.StartupStatus(), Ok); }

    // An entry of 0, which the decoder multiplies its coefficient by: exact
    // results apply (every value they hold is in baseline range), and so do
    // keep results where no block holds a coefficient under the entry. Outside
    // the mark's MCUs the result decodes to exactly the source's pixels.
    void zeroEntry_data() {
        QTest::addColumn<JpegResults>("mode");
        QTest::addColumn<bool>("coded");  // blocks hold coefficients under the entry
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("zigzag");
        QTest::newRow("luma DC, exact") << JpegResults::Exact << true << 0 << 0;
        QTest::newRow("luma first AC, exact") << JpegResults::Exact << true << 0 << 1;
        QTest::newRow("chroma first AC, exact") << JpegResults::Exact << true << 1 << 1;
        QTest::newRow("luma last AC, nothing coded, exact")
            << JpegResults::Exact << false << 0 << 63;
        QTest::newRow("luma last AC, nothing coded, keep")
            << JpegResults::KeepQuality << false << 0 << 63;
    }
    void zeroEntry() {
        QFETCH(JpegResults, mode);
        QFETCH(bool, coded);
        QFETCH(int, table);
        QFETCH(int, zigzag);
        const QByteArray bytes =
            withQuantEntry(coded ? sourceJpeg() : smoothJpeg(), table, zigzag, 0);
        QVERIFY(!bytes.isEmpty());
        const QImage clean = testutils::libjpegDecode(bytes);
        QVERIFY(!clean.isNull());
        QCOMPARE(clean != testutils::libjpegDecode(withQuantEntry(bytes, table, zigzag, 1)), coded);

        const testutils::Sandbox sandbox;
        const StampJob job = jobIn(mode);
        QByteArray result;
        const StampOutcome outcome = stampFile(sandbox, bytes, job, result);
        QVERIFY2(outcome.Succeeded(), qPrintable(problemOf(outcome)));
        QCOMPARE(outcome.JpegFallback, QString());

        QImage stamped = clean.copy();
        QVERIFY(!DrawWatermark(stamped, job.Style, job.Settings));
        const QImage touched = testutils::touchedArea(clean, stamped, QSize(16, 16));
        const QImage decoded = testutils::libjpegDecode(result);
        QCOMPARE(decoded.size(), clean.size());
        QCOMPARE(testutils::differencesOutside(decoded, clean, touched), 0);
        QVERIFY(decoded != clean);
    }

    // Where the mode cannot carry a source's tables, the file is re-encoded,
    // exactly as without the mode, and the outcome says why.
    void reencodedWithANote_data() {
        QTest::addColumn<JpegResults>("mode");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray redefined = withTableRedefinedBetweenScans(sourceJpeg(true));
        QTest::newRow("table redefined between scans, exact")
            << JpegResults::Exact << redefined << "redefines a quantisation table";
        QTest::newRow("table redefined between scans, keep")
            << JpegResults::KeepQuality << redefined << "redefines a quantisation table";
        // The decoder multiplies the coefficients under an entry of 0 by 0;
        // a result with the entry 1 would show them.
        QTest::newRow("coefficients under an entry of 0, keep")
            << JpegResults::KeepQuality << withQuantEntry(sourceJpeg(), 0, 1, 0) << "entry of 0";
        // libjpeg-turbo's forward DCT divides by eight times the entry, taken
        // in 16 bits: 8192 wraps to 0. (Exact results are written with tables
        // of ones and take no such entry.)
        const QByteArray wide = withQuantEntry(sourceJpeg(), 0, 63, 8192);
        QTest::newRow("entry the encoder cannot divide by, keep")
            << JpegResults::KeepQuality << wide << "quantisation table";
    }
    void reencodedWithANote() {
        QFETCH(JpegResults, mode);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!testutils::libjpegDecode(bytes).isNull());

        const testutils::Sandbox sandbox;
        QByteArray result;
        const StampOutcome outcome = stampFile(sandbox, bytes, jobIn(mode), result);
        QVERIFY2(outcome.Succeeded(), qPrintable(problemOf(outcome)));
        QVERIFY2(outcome.JpegFallback.contains(why), qPrintable(outcome.JpegFallback));

        const testutils::Sandbox plain;
        QByteArray reencoded;
        QVERIFY(stampFile(plain, bytes, jobIn(JpegResults::Reencode), reencoded).Succeeded());
        QVERIFY(!result.isEmpty());
        QCOMPARE(result, reencoded);
    }
};

QTEST_MAIN(TestJpegBlockStampTables)
#include "test_jpeg_block_stamp_tables.moc"
