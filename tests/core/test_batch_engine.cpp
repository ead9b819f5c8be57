/*
 * Tests the batch engine directly, in process. It covers the output-format table behind the
 * dialogs, the save filter and the --format names, and MakeBatchPlan, which refuses sources,
 * records collisions and sorts sources into work groups. It also covers the seeded random
 * placements kept in the plan and StampFile, which stamps one planned file as a StampJob
 * describes. Planning is checked against real files written into a Sandbox, because refusals
 * depend on pictures that already exist and on symbolic and hard links that make two paths one
 * picture.
 */
#include <unistd.h>
#include <QtTest>

#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/stamp_file.h"
#include "core/image/picture_writers.h"
#include "designed_style.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// A flat 48×32 picture; each fixture format gets its own colour.
QImage photo(QRgb colour) {
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Index of each refused source, by its name inside the sandbox.
QStringList RefusedNames(const BatchPlan& plan) {
    QStringList names;
    // Names come in plan.Files order, which the rows rely on to list refused sources in input
    // order.
    for (const PlannedFile& file : plan.Files) {
        if (!file.Refusal.isEmpty()) names << QFileInfo(file.Source).fileName();
    }
    return names;
}

}  // namespace

// The batch engine both front ends call: the format table, the plan (names,
// collisions, refusals, order of work) and one file's stamp.
class TestBatchEngine : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void formatTableFeedsEveryPlaceThatOffersAFormat() {
        // The first five keep their places, so stored choices keep their meaning.
        QCOMPARE(BatchDialogItems(), (QStringList{"*.jpg", "*.jpeg", "*.bmp", "*.png", "*.pdf",
                                                  "*.webp", "*.webp (lossless)", "*.avif"}));
        QCOMPARE(SaveDialogFilter(),
                 QStringLiteral("JPEG image file (*.jpg)|*.jpg|JPEG image file (*.jpeg)|*.jpeg|"
                                "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png|PDF (*.pdf)|*.pdf|"
                                "WebP (*.webp)|*.webp|WebP lossless (*.webp)|*.webp|"
                                "AVIF (*.avif)|*.avif"));
        QCOMPARE(OutputFormatOptionNames(), (QStringList{"jpg", "jpeg", "bmp", "png", "pdf", "webp",
                                                         "webp-lossless", "avif"}));
        // For every entry, the int index used by dialogs and options equals the BatchFormat value
        // it maps to.
        for (int index = 0; index < static_cast<int>(OutputFormats().size()); ++index) {
            QCOMPARE(static_cast<int>(FindOutputFormat(index)->Format), index);
        }
        QVERIFY(FindOutputFormat(-1) == nullptr);
        // 8 is one past the last of the eight entries.
        QVERIFY(FindOutputFormat(8) == nullptr);
        // Option names are found without regard to case: "PNG" finds the Png entry.
        QCOMPARE(FindOutputFormatByOption(QStringLiteral("PNG"))->Format, BatchFormat::Png);
        QVERIFY(FindOutputFormatByOption(QStringLiteral("gif")) == nullptr);
    }

    // A result never takes the place of another source of the run, in any
    // order, nor of an existing picture that is not its own result; of the
    // sources that would write one file, or that are one picture, the first
    // in input order that may write is processed and the others are refused.
    void refusals_data() {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<int>("collisions");
        // Indices as in the format table: jpg 0, jpeg 1, bmp 2, png 3, pdf 4.
        const int jpg = 0, bmp = 2, png = 3, pdf = 4;
        QTest::newRow("no collision")
            << QStringList{"a.jpg", "b.jpg"} << jpg << false << QStringList() << 0;
        // Without backup, a.jpg and a.jpeg both write a.jpg, so a.jpeg is refused and one
        // collision is recorded; A.jpg writes A.jpg, a different name.
        QTest::newRow("two extensions, one result") << QStringList{"a.jpg", "a.jpeg", "A.jpg"}
                                                    << jpg << false << QStringList{"a.jpeg"} << 1;
        // a.bmp as jpg writes a.jpg, which is a later source, so the earlier bmp is the one
        // refused.
        QTest::newRow("a bmp never replaces the photo after it")
            << QStringList{"a.bmp", "a.jpg"} << jpg << false << QStringList{"a.bmp"} << 1;
        QTest::newRow("twins never replace the photo between them")
            << QStringList{"a.JPG", "a.jpg", "a.jpeg"} << jpg << false
            << QStringList{"a.JPG", "a.jpeg"} << 1;
        QTest::newRow("a refused source writes nothing for the next")
            << QStringList{"a.bmp", "a.jpg", "a.jpeg"} << jpg << false
            << QStringList{"a.bmp", "a.jpeg"} << 1;
        // As pdf, both sources write a.pdf, and a.bmp's intermediate JPEG is a.jpg, a later
        // source: two collisions.
        QTest::newRow("a pdf's jpeg never replaces a later source")
            << QStringList{"a.bmp", "a.jpg"} << pdf << false << QStringList{"a.bmp"} << 2;
        // a.bmp's result a.jpg exists on disk but is not a source of the run, so a.bmp is refused
        // while no collision is counted; collisions are only among sources.
        QTest::newRow("a photo that is no source")
            << QStringList{"a.bmp"} << jpg << false << QStringList{"a.bmp"} << 0;
        QTest::newRow("a photo that is no source, pdf")
            << QStringList{"a.bmp"} << pdf << false << QStringList{"a.bmp"} << 0;
        // a.JPG writes the lower-case a.jpg, an existing, different picture.
        QTest::newRow("a twin's photo that is no source")
            << QStringList{"a.JPG"} << jpg << false << QStringList{"a.JPG"} << 0;
        QTest::newRow("a bmp that is no source")
            << QStringList{"a.jpg"} << bmp << false << QStringList{"a.jpg"} << 0;
        // a.png already exists but counts as a.jpg's own earlier result, so nothing is refused.
        QTest::newRow("its own earlier png")
            << QStringList{"a.jpg"} << png << false << QStringList() << 0;
        // b_wtm.jpg is b.jpg's own backup result from an earlier run and may be replaced.
        QTest::newRow("its own earlier backup")
            << QStringList{"b.jpg"} << jpg << true << QStringList() << 0;
        // With backup, a.jpg and a.bmp both write a_wtm.png.
        QTest::newRow("backup names collide too")
            << QStringList{"a.jpg", "a.bmp"} << png << true << QStringList{"a.bmp"} << 1;
        QTest::newRow("pdf result and its jpeg")
            << QStringList{"a.jpg", "a.jpeg"} << pdf << false << QStringList{"a.jpeg"} << 2;
        QTest::newRow("the same name twice")
            << QStringList{"b.jpg", "b.jpg"} << png << false << QStringList{"b.jpg"} << 1;
        // The link and its target are one picture, so the later one is refused without counting a
        // collision.
        QTest::newRow("a link and its target")
            << QStringList{"link.jpg", "b.jpg"} << png << true << QStringList{"b.jpg"} << 0;
        QTest::newRow("a hard link and its twin")
            << QStringList{"b.jpg", "hard.jpg"} << png << true << QStringList{"hard.jpg"} << 0;
        // With backup, b.jpg writes b_wtm.jpg, which is another source, so b.jpg is refused
        // whichever comes first.
        QTest::newRow("a later source is never overwritten")
            << QStringList{"b.jpg", "b_wtm.jpg"} << jpg << true << QStringList{"b.jpg"} << 1;
        QTest::newRow("an earlier source is never overwritten")
            << QStringList{"b_wtm.jpg", "b.jpg"} << jpg << true << QStringList{"b.jpg"} << 1;
    }
    void refusals() {
        QFETCH(QStringList, sources);
        QFETCH(int, format);
        QFETCH(bool, backup);
        QFETCH(QStringList, refused);
        QFETCH(int, collisions);
        testutils::Sandbox sandbox;
        // The fixture is the same for every row: these existing files decide which results would
        // overwrite a picture.
        for (const char* name : {"a.jpg", "a.JPG", "a.jpeg", "b.jpg", "b_wtm.jpg"})
            WriteJpegFile(photo(qRgb(1, 2, 3)), sandbox.path(QLatin1String(name)));
        WriteBmpFile(photo(qRgb(4, 5, 6)), sandbox.path(QStringLiteral("a.bmp")));
        WritePngFile(photo(qRgb(7, 8, 9)), sandbox.path(QStringLiteral("a.png")));
        // The relative target makes the link resolve inside the sandbox.
        QVERIFY(QFile::link(QStringLiteral("b.jpg"), sandbox.path(QStringLiteral("link.jpg"))));
        // A POSIX hard link; ::link returns 0 on success, giving two names for one file.
        QCOMPARE(::link(QFile::encodeName(sandbox.path(QStringLiteral("b.jpg"))).constData(),
                        QFile::encodeName(sandbox.path(QStringLiteral("hard.jpg"))).constData()),
                 0);
        QStringList paths;
        for (const QString& source : sources) paths << sandbox.path(source);

        // No random source is given, so no placements are drawn.
        const BatchPlan plan = MakeBatchPlan(paths, format, backup, nullptr);
        QCOMPARE(RefusedNames(plan), refused);
        QCOMPARE(plan.Collisions.size(), collisions);
        for (const PlannedFile& file : plan.Files) {
            if (file.Refusal.isEmpty()) continue;
            // Each refusal quotes the source's full path.
            QVERIFY2(file.Refusal.contains(QLatin1Char('"') + file.Source + QLatin1Char('"')),
                     qPrintable(file.Refusal));
        }
        // Of the sources a collision touches, at most one is processed.
        for (const Collision& collision : plan.Collisions) {
            int processed = 0;
            for (int index : collision.Writers + collision.Readers)
                processed += plan.Files[index].Refusal.isEmpty() ? 1 : 0;
            QVERIFY(processed <= 1);
        }
        // Every source is in exactly one group, each group in input order.
        QList<int> all;
        // Each group must be sorted; the check below then shows that the concatenated indices are
        // exactly 0 to n-1, each once.
        for (const QList<int>& group : plan.Groups) {
            QVERIFY(std::is_sorted(group.begin(), group.end()));
            all << group;
        }
        std::sort(all.begin(), all.end());
        QCOMPARE(all.size(), paths.size());
        for (int i = 0; i < all.size(); ++i) QCOMPARE(all[i], i);
    }

    // Each refusal names the file it keeps and why.
    void refusalsNameTheFileKept_data() {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("another source")
            << QStringList{"a.jpg", "a.bmp"} << 0
            << "\"a.bmp\" is not processed: it would overwrite \"a.jpg\", another source of "
               "this run.";
        // As png, a.jpg and a.bmp both write a.png; the refusal names a.png as a.jpg's result.
        QTest::newRow("an earlier result")
            << QStringList{"a.jpg", "a.bmp"} << 3
            << "\"a.bmp\" is not processed: it would overwrite \"a.png\", the result of "
               "\"a.jpg\".";
        QTest::newRow("a picture that is no source")
            << QStringList{"a.bmp"} << 4
            << "\"a.bmp\" is not processed: it would overwrite \"a.jpg\", an existing picture "
               "that is not its result.";
        QTest::newRow("the same picture")
            << QStringList{"a.bmp", "a.bmp"} << 3
            << "\"a.bmp\" is not processed: it is the same picture as \"a.bmp\".";
    }
    void refusalsNameTheFileKept() {
        QFETCH(QStringList, sources);
        QFETCH(int, format);
        QFETCH(QString, refusal);
        testutils::Sandbox sandbox;
        WriteJpegFile(photo(qRgb(1, 2, 3)), sandbox.path(QStringLiteral("a.jpg")));
        WriteBmpFile(photo(qRgb(4, 5, 6)), sandbox.path(QStringLiteral("a.bmp")));
        QStringList paths;
        for (const QString& source : sources) paths << sandbox.path(source);
        const BatchPlan plan = MakeBatchPlan(paths, format, false, nullptr);
        // In every row the refused source is the last one.
        QString refused = plan.Files.last().Refusal;
        // Removing the sandbox prefix keeps the expected texts independent of the temporary
        // folder's path.
        refused.replace(sandbox.path() + QLatin1Char('/'), QString());
        QCOMPARE(refused, refusal);
    }

    void randomPlacementsAreDrawnInInputOrder() {
        // The paths need not exist; only the order of the draws is checked.
        const QStringList sources{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
        SeededRandom planned(9);
        const BatchPlan plan = MakeBatchPlan(sources, 0, true, &planned);
        // A second generator with the same seed 9 replays the draws; the match holds only if the
        // plan draws once per file in plan.Files order.
        SeededRandom expected(9);
        for (const PlannedFile& file : plan.Files) {
            const Placement place = DrawRandomPlacement(expected);
            QCOMPARE(file.RandomPlace.Horz, place.Horz);
            QCOMPARE(file.RandomPlace.Vert, place.Vert);
        }
    }

    void stampFileOutcomes() {
        testutils::Sandbox sandbox;
        const QString good = sandbox.path(QStringLiteral("good.jpg"));
        WriteJpegFile(photo(qRgb(200, 100, 50)), good);
        const QString broken = sandbox.write(QStringLiteral("broken.jpg"), "not a picture");
        const QString missing = sandbox.path(QStringLiteral("missing.jpg"));
        // Planned as png with backup; the second good.jpg is refused as the same picture, so
        // indices 1 to 3 each fail for a different reason.
        const BatchPlan plan = MakeBatchPlan({good, broken, missing, good}, 3, true, nullptr);
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        // The job's format and backup match the plan, so the result name is good_wtm.png.
        job.FormatIndex = 3;
        job.MakeBackup = true;

        const StampOutcome written = StampFile(plan.Files[0], job);
        QVERIFY(written.Succeeded());
        QCOMPARE(written.Written, QStringList{sandbox.path(QStringLiteral("good_wtm.png"))});
        QVERIFY(QFileInfo::exists(written.Written.first()));

        for (int index : {1, 2, 3}) {
            const StampOutcome failed = StampFile(plan.Files[index], job);
            QVERIFY(!failed.Succeeded());
            QVERIFY(failed.Written.isEmpty());
            QVERIFY2(
                failed.Problem->Text().contains(QFileInfo(plan.Files[index].Source).fileName()),
                qPrintable(failed.Problem->Text()));
        }
        // Three files remain: good.jpg, broken.jpg and good_wtm.png; the failed stamps left
        // nothing behind.
        QCOMPARE(QDir(sandbox.path()).entryList(QDir::Files).size(), 3);
    }
};

QTEST_MAIN(TestBatchEngine)
#include "test_batch_engine.moc"
