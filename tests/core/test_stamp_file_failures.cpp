/*
 * Checks that StampFile treats a watermark that cannot be drawn as a failed file. Each row changes
 * an otherwise working job so drawing fails: it names a font that is not installed, or a texture
 * that has not been loaded. The failure must carry that row's exact message, list nothing as
 * written, add no file and leave the source's bytes unchanged. A second job with the same style
 * and an installed font then succeeds on the same planned file, which shows the failure came from
 * the row's change.
 */
#include <QDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/image/picture_writers.h"
#include "designed_style.h"
#include "testutils.h"

using namespace marquetta;

namespace {

using JobChange = std::function<void(StampJob&)>;

}  // namespace

// A batch file whose watermark cannot be drawn whole is a failed file: it
// writes nothing, and its failure names what could not be drawn.
class TestStampFileFailures : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void renderFailureWritesNothing_data() {
        QTest::addColumn<JobChange>("change");
        QTest::addColumn<QString>("message");
        // The family name is one no system has, so the font lookup fails and the message quotes
        // that name back.
        QTest::newRow("font not installed") << JobChange([](StampJob& job) {
            job.Style.FontName = QStringLiteral("No Such Family 42");
        }) << "The font \"No Such Family 42\" is not installed.";
        // Only the texture file name is set; nothing loads it, so the message says it has not been
        // loaded.
        QTest::newRow("texture not decoded") << JobChange([](StampJob& job) {
            job.Settings.TextureFileName = QStringLiteral("/pictures/grass.png");
        }) << "The texture \"/pictures/grass.png\" has not been loaded.";
    }
    void renderFailureWritesNothing() {
        QFETCH(JobChange, change);
        QFETCH(QString, message);
        testutils::Sandbox sandbox;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::white);
        WriteJpegFile(picture, sandbox.path("a.jpg"));
        const QByteArray before = testutils::readAll(sandbox.path("a.jpg"));
        // The plan uses format index 3 with backups on, matching the job fields set below, and
        // must hold exactly the one source.
        const BatchPlan plan = MakeBatchPlan({sandbox.path("a.jpg")}, 3, true, nullptr);
        QCOMPARE(plan.Files.size(), 1);

        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.FormatIndex = 3;
        job.MakeBackup = true;
        // The row's change is applied after the defaults, so it overrides whatever designedStyle
        // set.
        change(job);
        const StampOutcome outcome = StampFile(plan.Files[0], job);
        QVERIFY(!outcome.Succeeded());
        QCOMPARE(outcome.Problem->Message, message);
        QVERIFY(outcome.Written.isEmpty());
        // Listing the folder shows that no partial or backup file was left behind.
        QCOMPARE(QDir(sandbox.path()).entryList(QDir::Files), QStringList{"a.jpg"});
        QCOMPARE(testutils::readAll(sandbox.path("a.jpg")), before);

        // This job copies the style but not the row's Settings, so the texture row's unloaded
        // texture is not carried over. Only the font is replaced, here with an installed one.
        StampJob whole;
        whole.Style = job.Style;
        whole.Style.FontName = QStringLiteral("DejaVu Sans");
        whole.FormatIndex = 3;
        whole.MakeBackup = true;
        QVERIFY(StampFile(plan.Files[0], whole).Succeeded());
        // A successful run with backups writes "a_wtm.png" beside "a.jpg", which also confirms the
        // failed run was not stopped by the folder.
        QVERIFY(QFileInfo::exists(sandbox.path("a_wtm.png")));
    }
};

QTEST_MAIN(TestStampFileFailures)
#include "test_stamp_file_failures.moc"
