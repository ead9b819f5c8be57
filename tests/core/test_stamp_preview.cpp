/*
 * Checks that the picture list's preview comes from the batch's own stamping step, so it matches
 * what a run writes. Sources are written in JPEG, PNG, TIFF, WebP, HEIC and AVIF, and a row is
 * skipped where its encoder is missing. Each preview is compared pixel for pixel with the decoded
 * output of StampFile on the same planned file and job. Further tests cover four more things. A
 * random placement is previewed at the style's own place, and a font that is not installed makes
 * the preview report a problem. The non-Qt formats are decoded fully for previews once AllFormats
 * is chosen, and the prefetcher's thumbnail equals its full decode. A JPEG preview stays a reduced
 * decode.
 */
#include <QDir>
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/batch/stamp_preview.h"
#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_prefetch.h"
#include "core/image/picture_writers.h"
#include "core/image/preview_source.h"
#include "designed_style.h"
#include "more_input_fixtures.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// Every job here writes with this index and backups on, so each run's single output is
// "<name>_wtm.png".
constexpr int kPng = 3;

// The picture is kept small so each format round-trips quickly; every source in a test comes from
// this same picture.
QImage Photo() {
    return testutils::photoLike(180, 120);
}

// `picture` written as `name` in its own format; false when the format's
// library cannot write it here.
bool WriteSource(const QString& path, const QImage& picture) {
    // The suffix picks the encoder. The jpg branch negates WriteJpegFile, whose falsy result the
    // tests take as success.
    const QString suffix = QFileInfo(path).suffix();
    QByteArray bytes;
    if (suffix == QLatin1String("jpg")) return !WriteJpegFile(picture, path);
    if (suffix == QLatin1String("png")) bytes = moreinputs::QtPng(picture);
    if (suffix == QLatin1String("tif")) bytes = moreinputs::LibtiffBytes({picture});
    if (suffix == QLatin1String("webp")) bytes = moreinputs::LibwebpBytes(picture);
    if (suffix == QLatin1String("heic"))
        bytes = moreinputs::LibheifBytes(picture, heif_compression_HEVC);
    if (suffix == QLatin1String("avif"))
        bytes = moreinputs::LibheifBytes(picture, heif_compression_AV1);
    // An empty buffer means either a suffix with no branch above or an encoder that produced
    // nothing, and the caller then skips the row.
    if (bytes.isEmpty()) return false;
    QFile file(path);
    // This succeeds only when the whole buffer was written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// AllFormats lets the run read TIFF, WebP, HEIC and AVIF. The placement is fixed, so preview and
// run draw the mark in the same spot.
StampJob JobWith(const QString& text) {
    StampJob job;
    job.Style = testutils::designedStyle(text);
    job.FormatIndex = kPng;
    job.MakeBackup = true;
    job.Inputs = PictureInputs::AllFormats;
    job.Settings.HorzPlacement = 0;
    job.Settings.VertPlacement = 2;
    return job;
}

// The preview decodes with the same input options the job gives a run, so both stamp identical
// pixels.
QImage Preview(const PlannedFile& file, const StampJob& job) {
    return PreviewStamp(*LoadDecodedPicture(file.Source, InputOptionsOfJob(job)), file, job)
        .Picture;
}

}  // namespace

// The picture list's preview is drawn by the batch's own step: what it shows
// is what the run writes.
class TestStampPreview : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void thePreviewIsTheWrittenResult_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("relative");
        QTest::newRow("jpeg") << "a.jpg"
                              << "(c) 2026" << false;
        // This row's text uses variables for the file, its place in the plan and its size, so the
        // preview must expand them exactly as the run does.
        QTest::newRow("variables: file, place, size") << "b.jpg"
                                                      << "{file} {n} {width}" << false;
        QTest::newRow("relative size") << "c.jpg"
                                       << "Relative" << true;
        QTest::newRow("png") << "d.png"
                             << "{ext}" << false;
        QTest::newRow("tiff") << "e.tif"
                              << "Tiff" << false;
        QTest::newRow("webp") << "f.webp"
                              << "WebP" << false;
        QTest::newRow("heic") << "g.heic"
                              << "Heic" << false;
        QTest::newRow("avif") << "h.avif"
                              << "Avif" << true;
    }
    void thePreviewIsTheWrittenResult() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, relative);
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(name);
        if (!WriteSource(source, Photo())) QSKIP("no encoder for this format here");
        StampJob job = JobWith(text);
        job.Settings.Effects.ExpandVariables = true;
        if (relative) job.Settings.Effects.RelativeSizePercent = 40;

        // x.jpg is never written but still takes the first place in the plan. The source is
        // therefore second, Position 2, which any place variable must reflect.
        BatchPlan plan =
            MakeBatchPlan({sandbox.path(QStringLiteral("x.jpg")), source}, kPng, true, nullptr);
        const PlannedFile& file = plan.Files[1];
        QCOMPARE(file.Position, 2);
        const QImage preview = Preview(file, job);
        const StampOutcome outcome = StampFile(file, job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem ? outcome.Problem->Text() : ""));
        // Only the PNG result is written, because the source is never replaced.
        QCOMPARE(outcome.Written.size(), 1);
        const QImage written = *DecodeAnyPicture(outcome.Written.first());
        // Exact equality means the preview is the written result, not an approximation of it.
        QCOMPARE(preview, written);
        // This guards against a preview that skipped the stamp and merely showed the source.
        QVERIFY(preview != LoadDecodedPicture(source, InputOptionsOfJob(job))->Pixels);
    }

    // A run draws a place for each file; the preview shows the style's own.
    void aRandomPlacementIsShownAtTheStylesPlace() {
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        QVERIFY(WriteSource(source, Photo()));
        StampJob job = JobWith(QStringLiteral("Random"));
        PlannedFile file = MakeBatchPlan({source}, kPng, true, nullptr).Files[0];
        // RandomPlace {2, 0} differs from the placement JobWith sets (horizontal 0, vertical 2).
        // That lets the written file differ from the preview drawn at the style's place.
        file.RandomPlace = {2, 0};
        const QImage atStylesPlace = Preview(file, job);
        job.RandomPlacement = true;
        QCOMPARE(Preview(file, job), atStylesPlace);

        QVERIFY(StampFile(file, job).Succeeded());
        // The run honours RandomPlace while the preview ignored it, so the written file must
        // differ from the preview.
        QVERIFY(*DecodeAnyPicture(sandbox.path(QStringLiteral("a_wtm.png"))) != atStylesPlace);
    }

    // The mark that cannot be drawn is told, as the run would fail the file.
    void aFontThatIsNotInstalledIsTold() {
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        QVERIFY(WriteSource(source, Photo()));
        StampJob job = JobWith(QStringLiteral("Missing"));
        job.Style.FontName = QStringLiteral("No Such Font Family 1234");
        const PlannedFile file = MakeBatchPlan({source}, kPng, true, nullptr).Files[0];
        // The preview reports the missing font as a problem instead of returning a picture,
        // matching the run's failure on the same file.
        const StampPreview preview =
            PreviewStamp(*LoadDecodedPicture(source, InputOptionsOfJob(job)), file, job);
        QVERIFY(preview.Problem.has_value());
        QVERIFY(!StampFile(file, job).Succeeded());
    }

    // Qt reads none of TIFF, WebP, HEIC and AVIF here: their previews come
    // from the decoders a run uses, once the settings take those formats.
    void previewsOfTheFurtherFormats_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "a.png";
        QTest::newRow("tiff") << "a.tif";
        QTest::newRow("webp") << "a.webp";
        QTest::newRow("heic") << "a.heic";
        QTest::newRow("avif") << "a.avif";
    }
    void previewsOfTheFurtherFormats() {
        QFETCH(QString, name);
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(name);
        if (!WriteSource(source, Photo())) QSKIP("no encoder for this format here");
        // AllFormats is the choice that routes these formats through the run's decoders; the
        // colour is passed as given.
        const PictureInputOptions all{PictureInputs::AllFormats, qRgb(255, 255, 255)};
        // Even though 40x30 is asked for, the preview source comes back as the full decode, equal
        // to what LoadDecodedPicture gives.
        QVERIFY(PreviewIsFullDecode(source, all));
        QCOMPARE(*DecodePreviewSource(source, QSize(40, 30), all),
                 LoadDecodedPicture(source, all)->Pixels);
        // Without the choice the preview reads as ever.
        QVERIFY(!PreviewIsFullDecode(source, PictureInputOptions()));
    }

    // A decode made ahead for the run's next file brings its preview too,
    // from the one decode the run takes.
    void aDecodeAheadPreviewsTheFurtherFormats() {
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.webp"));
        QVERIFY(WriteSource(source, Photo()));
        PicturePrefetch prefetch;
        // A single prefetch decode supplies both the run's picture and the preview thumbnail.
        prefetch.Start(source, QSize(40, 30), {PictureInputs::AllFormats, qRgb(255, 255, 255)});
        std::optional<PicturePrefetch::Decoded> ahead = prefetch.Take(source);
        QVERIFY(ahead.has_value());
        QVERIFY(ahead->Picture);
        QVERIFY(!ahead->Thumbnail.isNull());
        // For a format decoded in full, the thumbnail is the full pixels themselves, not a
        // separate reduced read.
        QCOMPARE(ahead->Thumbnail, ahead->Picture->Pixels);
    }

    // A JPEG's preview stays the reduced decode, whatever the choice.
    void aJpegPreviewStaysReduced() {
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        QVERIFY(WriteSource(source, testutils::photoLike(800, 600)));
        const PictureInputOptions all{PictureInputs::AllFormats, qRgb(255, 255, 255)};
        // An 800x600 JPEG asked for at 100x75 comes back at exactly 100x75, even with AllFormats
        // chosen.
        QVERIFY(!PreviewIsFullDecode(source, all));
        QCOMPARE(DecodePreviewSource(source, QSize(100, 75), all)->size(), QSize(100, 75));
    }
};

QTEST_MAIN(TestStampPreview)
#include "test_stamp_preview.moc"
