#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/stamp_file.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "testutils.h"

using namespace marquetta;

Q_DECLARE_METATYPE(JpegResults)
Q_DECLARE_METATYPE(FailureEffect)

namespace {

// The source photo, and another picture of its size that stands in for a
// decode made ahead.
QImage Photo() {
    return testutils::photoLike(160, 112);
}
QImage OtherPicture() {
    return Photo().mirrored(true, false);
}

// Records what the core shows of a file, as the window's batch watches it.
class Recorder : public StampObserver {
  public:
    void Decoded(const DecodedPicture& picture) override {
        decoded << picture.Pixels;
        damage << picture.Damage;
    }
    void Stamped(const QImage& picture) override { stamped << picture.copy(); }

    QList<QImage> decoded;
    QStringList damage;
    QList<QImage> stamped;
};

StampJob JobFor(int format, JpegResults jpeg) {
    StampJob job;
    job.Style = testutils::designedStyle(QStringLiteral("Watched"));
    job.FormatIndex = format;
    job.MakeBackup = true;
    job.Jpeg = jpeg;
    return job;
}

QImage Rendered(const QImage& source, const StampJob& job) {
    QImage view;
    if (RenderWatermark(source, view, job.Style, job.Settings)) return {};
    return view;
}

}  // namespace

// The window's batch stamps through the same per-file step as marquetta-batch
// and watches it: it must see the picture it shows and the mark as written,
// and a decode it made ahead must stand in for reading the file again.
class TestStampFileWatch : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void theWatcherSeesTheSourceAndTheStampedPicture_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<JpegResults>("jpeg");
        QTest::newRow("png") << 3 << JpegResults::Reencode;
        QTest::newRow("jpg") << 0 << JpegResults::Reencode;
        QTest::newRow("jpg, exact") << 0 << JpegResults::Exact;
        QTest::newRow("jpeg, keep quality") << 1 << JpegResults::KeepQuality;
        QTest::newRow("pdf, exact") << 4 << JpegResults::Exact;
        QTest::newRow("bmp, exact gives way") << 2 << JpegResults::Exact;
    }
    void theWatcherSeesTheSourceAndTheStampedPicture() {
        QFETCH(int, format);
        QFETCH(JpegResults, jpeg);
        testutils::Sandbox sandbox;
        QDir().mkpath(sandbox.path(QStringLiteral("watched")));
        QDir().mkpath(sandbox.path(QStringLiteral("plain")));
        const QString watched = sandbox.path(QStringLiteral("watched/a.jpg"));
        const QString plain = sandbox.path(QStringLiteral("plain/a.jpg"));
        WriteJpegFile(Photo(), watched);
        QVERIFY(QFile::copy(watched, plain));
        const StampJob job = JobFor(format, jpeg);

        Recorder recorder;
        const BatchPlan plan = MakeBatchPlan({watched}, format, true, nullptr);
        const StampOutcome outcome = StampFile(plan.Files[0], job, {&recorder, std::nullopt});
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem ? outcome.Problem->Text() : ""));

        const QImage source = *LoadPicture(watched);
        QCOMPARE(recorder.decoded.size(), 1);
        QCOMPARE(recorder.decoded[0], source);
        QCOMPARE(recorder.stamped.size(), 1);
        QCOMPARE(recorder.stamped[0], Rendered(source, job));

        // Watching changes nothing of what is written.
        const BatchPlan unwatched = MakeBatchPlan({plain}, format, true, nullptr);
        QVERIFY(StampFile(unwatched.Files[0], job).Succeeded());
        QVERIFY(!outcome.Written.isEmpty());
        for (const QString& written : outcome.Written) {
            const QString name = QFileInfo(written).fileName();
            QCOMPARE(testutils::readAll(written),
                     testutils::readAll(sandbox.path(QStringLiteral("plain/") + name)));
        }
    }

    // A re-encoded result is stamped on the decode given, not on a new read
    // of the file: the window reads each file once.
    void aDecodeMadeAheadIsStampedWithoutReadingTheFile() {
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        WriteJpegFile(Photo(), source);
        DecodedPicture ahead = *LoadDecodedPicture(source);
        ahead.Pixels = OtherPicture();
        const StampJob job = JobFor(3, JpegResults::Reencode);

        Recorder recorder;
        const BatchPlan plan = MakeBatchPlan({source}, 3, true, nullptr);
        QVERIFY(StampFile(plan.Files[0], job, {&recorder, ahead}).Succeeded());
        QCOMPARE(recorder.decoded, QList<QImage>{OtherPicture()});
        QCOMPARE(*DecodeAnyPicture(sandbox.path(QStringLiteral("a_wtm.png"))),
                 Rendered(OtherPicture(), job));
    }

    // In the DCT-domain modes the stamp takes the bytes the decode made ahead
    // read: the source is gone before its stamp, and the result is still
    // what stamping the file itself writes.
    void theBlockStampTakesTheBytesOfTheDecodeMadeAhead_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<JpegResults>("jpeg");
        QTest::newRow("jpg, exact") << 0 << JpegResults::Exact;
        QTest::newRow("jpeg, keep quality") << 1 << JpegResults::KeepQuality;
        QTest::newRow("pdf, exact") << 4 << JpegResults::Exact;
    }
    void theBlockStampTakesTheBytesOfTheDecodeMadeAhead() {
        QFETCH(int, format);
        QFETCH(JpegResults, jpeg);
        testutils::Sandbox sandbox;
        QDir().mkpath(sandbox.path(QStringLiteral("ahead")));
        QDir().mkpath(sandbox.path(QStringLiteral("plain")));
        const QString source = sandbox.path(QStringLiteral("ahead/a.jpg"));
        const QString plain = sandbox.path(QStringLiteral("plain/a.jpg"));
        // Large enough that the mark takes less than most of it: the mode applies.
        QVERIFY(!WriteJpegFile(testutils::photoLike(960, 672), source));
        QVERIFY(QFile::copy(source, plain));
        const StampJob job = JobFor(format, jpeg);
        const BatchPlan plan = MakeBatchPlan({source}, format, true, nullptr);
        const DecodedPicture ahead = *LoadDecodedPicture(source);
        QVERIFY(QFile::remove(source));

        Recorder recorder;
        const StampOutcome outcome = StampFile(plan.Files[0], job, {&recorder, ahead});
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem ? outcome.Problem->Text() : ""));
        QCOMPARE(outcome.JpegFallback, QString());

        const BatchPlan unwatched = MakeBatchPlan({plain}, format, true, nullptr);
        QVERIFY(StampFile(unwatched.Files[0], job).Succeeded());
        QVERIFY(!outcome.Written.isEmpty());
        for (const QString& written : outcome.Written) {
            const QString name = QFileInfo(written).fileName();
            QCOMPARE(testutils::readAll(written),
                     testutils::readAll(sandbox.path(QStringLiteral("plain/") + name)));
        }
    }

    // Whether a failure ends the window's run is the format's to say.
    void aWritersFailureSaysWhetherTheRunGoesOn_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<FailureEffect>("effect");
        QTest::newRow("jpg") << 0 << "a_wtm.jpg" << FailureEffect::EndsRun;
        QTest::newRow("bmp") << 2 << "a_wtm.bmp" << FailureEffect::EndsRun;
        QTest::newRow("png") << 3 << "a_wtm.png" << FailureEffect::ShownAndRunGoesOn;
        QTest::newRow("pdf") << 4 << "a_wtm.pdf" << FailureEffect::ShownAndRunGoesOn;
    }
    void aWritersFailureSaysWhetherTheRunGoesOn() {
        QFETCH(int, format);
        QFETCH(QString, blocked);
        QFETCH(FailureEffect, effect);
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        WriteJpegFile(Photo(), source);
        QVERIFY(QDir(sandbox.path()).mkdir(blocked));
        const BatchPlan plan = MakeBatchPlan({source}, format, true, nullptr);
        const StampOutcome outcome =
            StampFile(plan.Files[0], JobFor(format, JpegResults::Reencode));
        QVERIFY(!outcome.Succeeded());
        QCOMPARE(outcome.Effect, effect);
        QCOMPARE(FindOutputFormat(format)->ReportedFailure == FailureEffect::ShownAndRunGoesOn,
                 effect == FailureEffect::ShownAndRunGoesOn);
    }

    // A failure to read or draw the picture ends the window's run.
    void aPictureThatCannotBeReadOrDrawnEndsTheRun() {
        testutils::Sandbox sandbox;
        const QString broken = sandbox.write(QStringLiteral("broken.jpg"), "not a picture");
        const QString good = sandbox.path(QStringLiteral("good.jpg"));
        WriteJpegFile(Photo(), good);
        const BatchPlan plan = MakeBatchPlan({broken, good}, 3, true, nullptr);
        Recorder recorder;
        const StampOutcome unreadable =
            StampFile(plan.Files[0], JobFor(3, JpegResults::Reencode), {&recorder, std::nullopt});
        QCOMPARE(unreadable.Effect, FailureEffect::EndsRun);
        QVERIFY(!unreadable.DrawingFailed);
        QVERIFY(recorder.decoded.isEmpty());

        StampJob job = JobFor(3, JpegResults::Reencode);
        job.Style.FontName = QStringLiteral("No Such Family 42");
        const StampOutcome undrawable = StampFile(plan.Files[1], job, {&recorder, std::nullopt});
        QCOMPARE(undrawable.Effect, FailureEffect::EndsRun);
        QVERIFY(undrawable.DrawingFailed);
        // The window still shows what could be drawn.
        QCOMPARE(recorder.stamped.size(), 1);
        QVERIFY(!QFileInfo::exists(sandbox.path(QStringLiteral("good_wtm.png"))));
    }
};

QTEST_MAIN(TestStampFileWatch)
#include "test_stamp_file_watch.moc"
