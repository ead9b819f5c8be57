#include <sys/stat.h>
#include <unistd.h>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "cli/cli_process.h"
#include "core/batch/output_formats.h"
#include "core/gdip/gdip_startup.h"

// marquetta-batch --output-dir and --recursive: results under another
// folder, at each source's path relative to where it came from.
namespace {

const QStringList kStyle{"--font", "DejaVu Sans", "--text", "Out", "--size", "18"};

// The program run in `folder` as its current folder, `input` on its
// standard input.
clitest::Finished RunIn(const QString& folder, const QStringList& arguments,
                        const QByteArray& input = QByteArray()) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(clitest::program(), kStyle + arguments);
    process.write(input);
    process.closeWriteChannel();
    clitest::Finished finished;
    if (!process.waitForFinished(240000)) return finished;
    finished.Status = process.exitCode();
    finished.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

void WritePhoto(const testutils::Sandbox& box, const QString& name, int seed) {
    QVERIFY(QDir(box.path()).mkpath(QFileInfo(name).path()));
    marquetta::WriteJpegFile(clitest::photo(72 + seed, 56, seed), box.path(name));
}

// Every file under `folder`, by its path relative to it, with its bytes.
QMap<QString, QByteArray> Tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), testutils::readAll(path));
    }
    return files;
}

QList<QJsonObject> ReportLines(const QString& file) {
    QList<QJsonObject> lines;
    for (const QByteArray& line : testutils::readAll(file).split('\n'))
        if (!line.isEmpty()) lines << QJsonDocument::fromJson(line).object();
    return lines;
}

const QStringList kTree{"a.jpg", "trip/b.jpg", "trip/day 1/c.jpg", ".hidden/d.jpg"};

}  // namespace

class TestOutputDir : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFileInfo(clitest::program()).isExecutable(), qPrintable(clitest::program()));
    }

    // A folder's tree goes under DIR as it stands, each result the bytes the
    // same run writes beside a copy of its source; the sources stay as they
    // were. A link back up the tree is not followed.
    void aFolderTreeGoesUnderTheOutputFolder_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("extension");
        QTest::newRow("jpg") << QStringList() << ".jpg";
        QTest::newRow("png, backup") << QStringList{"--format", "png", "--backup"} << "_wtm.png";
        QTest::newRow("keep the source's quality") << QStringList{"--jpeg", "keep"} << ".jpg";
    }
    void aFolderTreeGoesUnderTheOutputFolder() {
        QFETCH(QStringList, options);
        QFETCH(QString, extension);
        testutils::Sandbox box;
        for (qsizetype i = 0; i < kTree.size(); ++i)
            WritePhoto(box, QStringLiteral("photos/") + kTree[i], static_cast<int>(i));
        QCOMPARE(::symlink("..", QFile::encodeName(box.path("photos/trip/loop")).constData()), 0);
        const QMap<QString, QByteArray> sources = Tree(box.path("photos"));
        QVERIFY(QDir(box.path()).mkpath("beside"));
        for (const QString& name : kTree) {
            QVERIFY(QDir(box.path("beside")).mkpath(QFileInfo(name).path()));
            QVERIFY(QFile::copy(box.path("photos/") + name, box.path("beside/") + name));
        }

        const clitest::Finished run = RunIn(
            box.path(), options + QStringList{"--recursive", "--output-dir", "out/web", "photos"});
        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        const clitest::Finished beside =
            RunIn(box.path(), options + QStringList{"--recursive", "--backup", "beside"});
        QVERIFY2(beside.Status == 0, qPrintable(beside.Err));

        const QMap<QString, QByteArray> results = Tree(box.path("out/web"));
        QCOMPARE(results.size(), kTree.size());
        for (const QString& name : kTree) {
            const QString result = name.chopped(4) + extension;
            QVERIFY2(results.contains(result), qPrintable(result));
            const QString besideName = name.chopped(4) + QStringLiteral("_wtm") +
                                       extension.right(extension.size() - extension.indexOf('.'));
            QVERIFY2(results.value(result) == testutils::readAll(box.path("beside/") + besideName),
                     qPrintable(name));
        }
        QCOMPARE(Tree(box.path("photos")), sources);
    }

    // A list's names count from the current folder: ".." that stays inside
    // it is fine; a name that leaves it (or an absolute one elsewhere) is
    // refused, named, and nothing of it is written.
    void aListWithDotDot() {
        testutils::Sandbox box;
        WritePhoto(box, "work/in/a.jpg", 1);
        WritePhoto(box, "work/in/sub/b.jpg", 2);
        WritePhoto(box, "outside.jpg", 3);
        const QByteArray list = "in/sub/../a.jpg\nin/sub/b.jpg\n../outside.jpg\n" +
                                QFile::encodeName(box.path("outside.jpg")) + "\n";
        const clitest::Finished run = RunIn(box.path("work"),
                                            {"--jobs", "1", "--files-from", "-", "--output-dir",
                                             "../results", "--report", "r.jsonl"},
                                            list);
        QCOMPARE(run.Status, 1);
        QCOMPARE(Tree(box.path("results")).keys(), (QStringList{"in/a.jpg", "in/sub/b.jpg"}));
        QVERIFY2(run.Err.contains("\"../outside.jpg\" is not processed: it lies outside the "
                                  "current folder"),
                 qPrintable(run.Err));
        QVERIFY2(run.Err.contains(QLatin1Char('"') + box.path("outside.jpg") +
                                  "\" is not processed: it lies outside"),
                 qPrintable(run.Err));
        const QList<QJsonObject> lines = ReportLines(box.path("work/r.jsonl"));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0].value("results").toVariant().toStringList(),
                 QStringList{"../results/in/a.jpg"});
        QCOMPARE(lines.last().value("failed").toInt(), 2);
    }

    // The output folder may be the source folder itself: the run is then the
    // run without it, byte for byte, over a copy.
    void theOutputFolderIsTheSourceFolder() {
        testutils::Sandbox box;
        WritePhoto(box, "in/a.jpg", 1);
        WritePhoto(box, "in/s/b.jpg", 2);
        WritePhoto(box, "copy/a.jpg", 1);
        WritePhoto(box, "copy/s/b.jpg", 2);
        const QMap<QString, QByteArray> sources = Tree(box.path("in"));
        QCOMPARE(RunIn(box.path(), {"--recursive", "--output-dir", "in", "in"}).Status, 0);
        QCOMPARE(RunIn(box.path(), {"copy/a.jpg", "copy/s/b.jpg"}).Status, 0);
        QCOMPARE(Tree(box.path("in")), Tree(box.path("copy")));
        QVERIFY(Tree(box.path("in")).value("a.jpg") != sources.value("a.jpg"));
    }

    // An existing picture under DIR at a result's name is kept and its source
    // refused. --skip-existing finds the results under DIR: it leaves a
    // source alone while all its results there are newer than it (that
    // picture too); once the source is newer, the picture is kept again and
    // the source refused.
    void existingFilesUnderTheOutputFolder() {
        testutils::Sandbox box;
        WritePhoto(box, "in/a.jpg", 1);
        WritePhoto(box, "in/t/b.jpg", 2);
        WritePhoto(box, "out/t/b.jpg", 7);
        // Written in the same tick of the file system's clock, it would not
        // be newer than its source.
        QFile picture(box.path("out/t/b.jpg"));
        QVERIFY(picture.open(QIODevice::ReadWrite));
        QVERIFY(picture.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                    QFileDevice::FileModificationTime));
        picture.close();
        const QByteArray own = testutils::readAll(box.path("out/t/b.jpg"));
        const QStringList options{"--jobs", "1", "--recursive", "--output-dir", "out", "in"};
        const clitest::Finished first = RunIn(box.path(), options);
        QCOMPARE(first.Status, 1);
        QVERIFY2(first.Err.contains("\"in/t/b.jpg\" is not processed: it would overwrite "
                                    "\"out/t/b.jpg\", an existing picture"),
                 qPrintable(first.Err));
        QVERIFY(QFileInfo::exists(box.path("out/a.jpg")));

        const clitest::Finished finished =
            RunIn(box.path(), QStringList{"--skip-existing"} + options);
        QCOMPARE(finished.Status, 0);
        QVERIFY2(finished.Err.contains("0 of 2 file(s) written, 2 skipped"),
                 qPrintable(finished.Err));

        QFile source(box.path("in/t/b.jpg"));
        QVERIFY(source.open(QIODevice::ReadWrite));
        QVERIFY(source.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                   QFileDevice::FileModificationTime));
        source.close();
        const clitest::Finished changed =
            RunIn(box.path(), QStringList{"--skip-existing", "--report", "r.jsonl"} + options);
        QCOMPARE(changed.Status, 1);
        const QList<QJsonObject> lines = ReportLines(box.path("r.jsonl"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].value("status").toString(), QStringLiteral("skipped"));
        QCOMPARE(lines[1].value("status").toString(), QStringLiteral("failed"));
        QVERIFY(lines[1].value("message").toString().contains("\"out/t/b.jpg\""));
        QCOMPARE(testutils::readAll(box.path("out/t/b.jpg")), own);
    }

    // Shards started at once over one tree into one output folder write what
    // one process writes, each source in one report.
    void shardsIntoOneOutputFolder() {
        testutils::Sandbox box;
        for (int i = 0; i < 10; ++i)
            WritePhoto(box, QStringLiteral("in/s%1/p%2.jpg").arg(i % 3).arg(i), i);
        QCOMPARE(RunIn(box.path(), {"--recursive", "--output-dir", "one", "in"}).Status, 0);
        QList<QProcess*> shards;
        for (int k = 0; k < 3; ++k) {
            auto* process = new QProcess(this);
            process->setWorkingDirectory(box.path());
            process->start(clitest::program(),
                           kStyle + QStringList{"--recursive", "--output-dir", "many", "--shard",
                                                QStringLiteral("%1/3").arg(k), "--report",
                                                QStringLiteral("r%1.jsonl").arg(k), "in"});
            shards << process;
        }
        QStringList reported;
        for (int k = 0; k < 3; ++k) {
            QVERIFY(shards[k]->waitForFinished(240000));
            QCOMPARE(shards[k]->exitCode(), 0);
            const QList<QJsonObject> lines =
                ReportLines(box.path(QStringLiteral("r%1.jsonl").arg(k)));
            for (const QJsonObject& line : lines.mid(0, lines.size() - 1))
                reported << line.value("path").toString();
        }
        reported.sort();
        QCOMPARE(reported.size(), 10);
        QCOMPARE(reported.removeDuplicates(), 0);
        QCOMPARE(Tree(box.path("many")), Tree(box.path("one")));
    }

    // Without the new options a folder gives its own pictures only and the
    // results go beside them, byte for byte what the run wrote before: the
    // window's batch step in this process writes the same file.
    void withoutTheOptionsNothingMoves() {
        testutils::Sandbox box;
        WritePhoto(box, "in/a.jpg", 1);
        WritePhoto(box, "in/sub/b.jpg", 2);
        WritePhoto(box, "copy/a.jpg", 1);
        const QByteArray nested = testutils::readAll(box.path("in/sub/b.jpg"));
        QCOMPARE(RunIn(box.path(), {"--format", "png", "in"}).Status, 0);
        QCOMPARE(Tree(box.path("in")).keys(), (QStringList{"a.jpg", "a.png", "sub/b.jpg"}));
        QCOMPARE(testutils::readAll(box.path("in/sub/b.jpg")), nested);
        const marquetta::GdiplusSession session;
        marquetta::WatermarkStyle style = clitest::startStyle();
        style.WatermarkText = QStringLiteral("Out");
        style.FontSize = 18;
        clitest::stampInProcess(box.path("copy/a.jpg"), style, marquetta::RenderSettings(),
                                static_cast<int>(marquetta::BatchFormat::Png), false);
        QCOMPARE(testutils::readAll(box.path("in/a.png")),
                 testutils::readAll(box.path("copy/a.png")));
    }

    // A folder below DIR that is a symbolic link is not written through.
    void aLinkInsideTheOutputFolderIsNotFollowed() {
        testutils::Sandbox box;
        WritePhoto(box, "in/t/b.jpg", 2);
        QVERIFY(QDir(box.path()).mkpath("out"));
        QVERIFY(QDir(box.path()).mkpath("elsewhere"));
        QCOMPARE(::symlink(QFile::encodeName(box.path("elsewhere")).constData(),
                           QFile::encodeName(box.path("out/t")).constData()),
                 0);
        const clitest::Finished run =
            RunIn(box.path(), {"--recursive", "--output-dir", "out", "in"});
        QCOMPARE(run.Status, 1);
        QVERIFY2(run.Err.contains("\"out/t\" is a symbolic link"), qPrintable(run.Err));
        QVERIFY(QDir(box.path("elsewhere")).isEmpty());
    }

    void usage() {
        QCOMPARE(clitest::run({"--output-dir", "", "x.jpg"}).Status, 2);
        QCOMPARE(clitest::run({"--output-dir"}).Status, 2);
        testutils::Sandbox box;
        WritePhoto(box, "a.jpg", 1);
        const clitest::Finished file = RunIn(box.path(), {"--output-dir", "a.jpg", "a.jpg"});
        QCOMPARE(file.Status, 2);
        QVERIFY2(file.Err.contains("the output folder \"a.jpg\" is not a folder"),
                 qPrintable(file.Err));
        const QString help = clitest::run({"--help"}).Out;
        QVERIFY(help.contains("--output-dir DIR"));
        QVERIFY(help.contains("--recursive"));
    }
};

QTEST_MAIN(TestOutputDir)
#include "test_output_dir.moc"
