/*
 * Checks that a JPEG stamp in a DCT-domain mode (Exact or KeepQuality) falls back to a plain
 * re-encode when the mark is tiled or covers most of the picture, and keeps its mode for a small
 * corner mark. Each data row stamps the same generated 192x128 picture twice, once in its mode and
 * once with Reencode, and each run gets its own sandbox. The fallback note and the byte equality
 * of the two results must both match the row's flag. One GDI+ session serves the whole run.
 */
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/stamp_file.h"
#include "core/gdip/gdip_startup.h"
#include "designed_style.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// The two things the rows vary to change how much of the picture the mark covers.
struct Mark {
    float FontSize = 12;
    bool Tiled = false;
};

StampJob jobIn(JpegResults mode, const Mark& mark) {
    StampJob job;
    job.Style = testutils::designedStyle(QStringLiteral("Marquetta"));
    job.Style.FontSize = mark.FontSize;
    // Far on both axes puts an untiled mark in a corner, so at 12 points it stays small beside a
    // 192x128 picture.
    job.Settings.HorzPlacement = StringAlignmentFar;
    job.Settings.VertPlacement = StringAlignmentFar;
    job.Settings.Effects.Tiled = mark.Tiled;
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
    // A failed outcome whose problem text the caller's QVERIFY2 prints.
    if (plan.Files.size() != 1) return {{}, Failure{QStringLiteral("no plan"), {}}, {}, {}, {}};
    const StampOutcome outcome = StampFile(plan.Files[0], job);
    // `result` stays empty unless exactly one file was written, which the caller's isEmpty check
    // catches.
    if (outcome.Written.size() == 1) result = testutils::readAll(outcome.Written[0]);
    return outcome;
}

QString problemOf(const StampOutcome& outcome) {
    return outcome.Problem ? outcome.Problem->Text() : QString();
}

}  // namespace

// Needed so QTest::addColumn and QFETCH accept these types.
Q_DECLARE_METATYPE(JpegResults)
Q_DECLARE_METATYPE(Mark)

// A mark whose bounds take most of the picture costs a DCT-domain result more
// than a re-encode: the file is re-encoded, with the note that says so.
class TestJpegBlockStampCoverage : public QObject {
    Q_OBJECT
  private:
    // Held for the object's lifetime so GDI+ stays started across every test function.
    GdiplusSession session_;

  private Q_SLOTS:
    void initTestCase() { QCOMPARE(session_.StartupStatus(), Ok); }

    void modeGivesWayToALargeMark_data() {
        QTest::addColumn<JpegResults>("mode");
        QTest::addColumn<Mark>("mark");
        QTest::addColumn<bool>("reencoded");
        for (JpegResults mode : {JpegResults::Exact, JpegResults::KeepQuality}) {
            const char* name = mode == JpegResults::Exact ? "exact" : "keep";
            QTest::addRow("tiled mark, %s", name) << mode << Mark{12, true} << true;
            QTest::addRow("one mark over most of it, %s", name) << mode << Mark{60, false} << true;
            QTest::addRow("one mark in a corner, %s", name) << mode << Mark{12, false} << false;
        }
    }
    void modeGivesWayToALargeMark() {
        QFETCH(JpegResults, mode);
        QFETCH(Mark, mark);
        QFETCH(bool, reencoded);
        testutils::JpegEncoding encoding;
        encoding.quality = 90;
        const QByteArray bytes = testutils::libjpegBytes(testutils::photoLike(192, 128), encoding);

        const testutils::Sandbox sandbox;
        QByteArray result;
        const StampOutcome outcome = stampFile(sandbox, bytes, jobIn(mode, mark), result);
        QVERIFY2(outcome.Succeeded(), qPrintable(problemOf(outcome)));
        QVERIFY(!result.isEmpty());
        QCOMPARE(outcome.JpegFallback.contains(QStringLiteral("most of the picture")), reencoded);

        // A second sandbox, so this run's photo.jpg cannot collide with the first run's.
        const testutils::Sandbox plain;
        QByteArray reencode;
        QVERIFY(stampFile(plain, bytes, jobIn(JpegResults::Reencode, mark), reencode).Succeeded());
        // A fallback must give exactly the Reencode bytes, and a kept mode must give different
        // bytes.
        QCOMPARE(result == reencode, reencoded);
    }
};

QTEST_MAIN(TestJpegBlockStampCoverage)
#include "test_jpeg_block_stamp_coverage.moc"
