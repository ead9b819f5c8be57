/*
 * Checks the marquetta-batch program's WebP and AVIF handling by running it as a child process
 * through clitest::run. It checks four things: that the WebP it writes matches what the in-process
 * batch step writes at the expected quality, that bad --output-quality values are refused before
 * any file is touched, that a read-only folder fails the file and names the result path, and that
 * the help text lists the formats. Each _data slot fills rows that its paired slot fetches, and
 * every case works in its own Sandbox folders so runs never see one another's files.
 */
#include <QFontDatabase>
#include <QtTest>

#include "cli/cli_process.h"
#include "core/batch/output_formats.h"
#include "mounts.h"

using namespace marquetta;

namespace {

// The batch options take the format as an int index; deriving it from the enum keeps it in step
// with the format table's order.
constexpr int kWebp = static_cast<int>(BatchFormat::Webp);

// What the window's batch step writes for `source` as a WebP at `quality`.
void StampWebpInProcess(const QString& source, int quality) {
    // Filled by RenderWatermark as an output parameter.
    QImage view;
    // The start style and default RenderSettings are used, so the folder comparison in the quality
    // test holds only if the command resolves the same style.
    const std::optional<Failure> failure =
        RenderWatermark(*LoadPicture(source), view, clitest::startStyle(), RenderSettings());
    // A failing QVERIFY2 returns from this helper only; QtTest still records the failure, so the
    // calling test fails.
    QVERIFY2(!failure, qPrintable(failure ? failure->Text() : QString()));
    const BatchSaveOutcome outcome =
        SaveBatchResult(view, source, BatchOptions{kWebp, false, {}, quality});
    QVERIFY2(!outcome.Problem, qPrintable(outcome.Problem ? outcome.Problem->Text() : QString()));
}

}  // namespace

// marquetta-batch --format webp|webp-lossless|avif and --output-quality.
class TestWebFormats : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        // Both the command and the in-process step render text with the font named in the runs, so
        // it must be installed for their bytes to agree.
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
        // The message prints the path when the program is not built or not executable.
        QVERIFY2(QFileInfo(clitest::program()).isExecutable(), qPrintable(clitest::program()));
    }

    // The option wins over the settings file's OutputQuality, which wins over
    // the start value; a stored value beyond 1 to 100 counts as missing.
    void qualityComesFromTheOptionOrTheSettings_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("quality");
        QTest::newRow("start value") << QByteArray() << QStringList() << 90;
        QTest::newRow("option") << QByteArray() << QStringList{"--output-quality", "40"} << 40;
        QTest::newRow("settings file")
            << QByteArray("[Options]\nOutputQuality=25\n") << QStringList() << 25;
        QTest::newRow("option over the settings file")
            << QByteArray("[Options]\nOutputQuality=25\n") << QStringList{"--output-quality=70"}
            << 70;
        // 400 lies outside 1 to 100, so it is ignored and the start value 90 is expected.
        QTest::newRow("stored value beyond the range")
            << QByteArray("[Options]\nOutputQuality=400\n") << QStringList() << 90;
    }
    void qualityComesFromTheOptionOrTheSettings() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, options);
        QFETCH(int, quality);
        // Three sandboxes are used: the command's output, the in-process output, and a separate
        // one for the settings file so the ini never shows up in the compared folders.
        testutils::Sandbox command;
        testutils::Sandbox window;
        testutils::Sandbox settings;
        // Both folders start with the same JPEG, so after the two runs they differ only if the
        // stamped results differ.
        for (const testutils::Sandbox* box : {&command, &window})
            WriteJpegFile(clitest::photo(160, 120, 4), box->path(QStringLiteral("a.jpg")));
        // The settings file is written even when its bytes are empty; for the start-value row it
        // then holds no OutputQuality, and 90 applies.
        const clitest::Finished finished = clitest::run(
            QStringList{"--settings", settings.write(QStringLiteral("marquetta.ini"), ini),
                        "--font", "DejaVu Sans", "--format", "webp"}
            << options << command.path(QStringLiteral("a.jpg")));
        // On failure the command's standard error is shown.
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        // The row's expected quality goes into the in-process save; if the command used another
        // quality, the WebP bytes differ.
        StampWebpInProcess(window.path(QStringLiteral("a.jpg")), quality);
        clitest::compareFolders(command.path(), window.path());
    }

    void badQualityIsRefused_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("said");
        // Each row's text is matched with contains, so a row may give only the start of the
        // message.
        QTest::newRow("0") << QStringList{"--format", "webp", "--output-quality", "0"}
                           << "--output-quality needs a whole number from 1 to 100, not \"0\"";
        QTest::newRow("101") << QStringList{"--format", "avif", "--output-quality", "101"}
                             << "--output-quality needs a whole number from 1 to 100";
        QTest::newRow("no number") << QStringList{"--format", "webp", "--output-quality", "high"}
                                   << "--output-quality needs a whole number";
        QTest::newRow("a format that takes none")
            << QStringList{"--format", "webp-lossless", "--output-quality", "50"}
            << "--output-quality is for --format webp or avif";
        // With no --format the default format is used, and it takes no quality either.
        QTest::newRow("the default format takes none")
            << QStringList{"--output-quality", "50"}
            << "--output-quality is for --format webp or avif";
    }
    void badQualityIsRefused() {
        QFETCH(QStringList, options);
        QFETCH(QString, said);
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        WriteJpegFile(clitest::photo(32, 24, 1), source);
        const QByteArray before = testutils::readAll(source);
        const clitest::Finished finished = clitest::run(options << source);
        // Exit status 2 marks a refused command line, unlike 1 for a file that failed.
        QCOMPARE(finished.Status, 2);
        QVERIFY2(finished.Err.contains(said), qPrintable(finished.Err));
        // The folder listing holds only the source, so no result or backup was created.
        QCOMPARE(clitest::filesIn(sandbox.path()), QStringList{QStringLiteral("a.jpg")});
        // The source's bytes are compared with the copy read before the run.
        QCOMPARE(testutils::readAll(source), before);
    }

    // A folder that takes no file: the run fails that file, naming the
    // result, and writes nothing; the source stays as it was.
    void unwritableFolderFailsNamingTheResult_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("result");
        QTest::newRow("webp") << "webp"
                              << "a_wtm.webp";
        QTest::newRow("webp-lossless") << "webp-lossless"
                                       << "a_wtm.webp";
        QTest::newRow("avif") << "avif"
                              << "a_wtm.avif";
    }
    void unwritableFolderFailsNamingTheResult() {
        QFETCH(QString, format);
        QFETCH(QString, result);
        testutils::Sandbox sandbox;
        const QString folder = sandbox.path(QStringLiteral("photos"));
        QVERIFY(QDir().mkpath(folder));
        const QString source = folder + QStringLiteral("/a.jpg");
        WriteJpegFile(clitest::photo(64, 48, 2), source);
        const QByteArray before = testutils::readAll(source);
        testutils::Mounts mounts;
        // The folder is bound over itself read-only; when the bind cannot be made, the test is
        // skipped with the mount error instead of failing.
        if (!mounts.bind(folder, folder, true))
            QSKIP(qPrintable(QStringLiteral("a read-only folder is needed: ") + mounts.error()));

        // --backup makes the result name a_wtm with the format's extension, as the rows list; the
        // source would otherwise be replaced.
        const clitest::Finished finished = clitest::run(
            {"--font", "DejaVu Sans", "--format", format, "--backup", "--quiet", source});
        // Status 1: the options were valid, but this file failed.
        QCOMPARE(finished.Status, 1);
        // The message must carry the full path of the result that could not be written.
        QVERIFY2(finished.Err.contains(folder + QLatin1Char('/') + result),
                 qPrintable(finished.Err));
        QCOMPARE(clitest::filesIn(folder), QStringList{QStringLiteral("a.jpg")});
        QCOMPARE(testutils::readAll(source), before);
    }

    // The help names the formats and the option, so the completion offers them.
    void helpNamesTheFormatsAndTheQuality() {
        const clitest::Finished finished = clitest::run({QStringLiteral("--help")});
        QCOMPARE(finished.Status, 0);
        QVERIFY(finished.Out.contains(
            QLatin1String("--format jpg|jpeg|bmp|png|pdf|webp|webp-lossless|avif")));
        // The exact spacing of the help line is part of what is checked.
        QVERIFY(finished.Out.contains(
            QLatin1String("--output-quality N     quality of webp and avif")));
    }
};

QTEST_MAIN(TestWebFormats)
#include "test_web_formats.moc"
