/*
 * Runs marquetta-batch the way job runners do, and checks its results and its JSON-lines report,
 * with one object per source and a summary object last. WritePhotos fills a sandbox with numbered
 * photos, and ReportLines parses a report, giving nothing if any line is not JSON. One test starts
 * several shard processes at once and compares their folder with a single-process run. Others feed
 * a NUL-separated list on standard input and re-run with --skip-existing after touching one
 * source. The last checks that bad shard and list options end with status 2.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <algorithm>

#include "cli/cli_process.h"

// marquetta-batch as job runners use it: lists of files, shards of one job
// started at once, re-runs that skip finished work, and a report per source.
namespace {

// Any line that does not parse empties the whole result, so an interleaved or torn line fails the
// callers' size and emptiness checks instead of being skipped; blank lines, such as the one after
// the final newline, are ignored.
QList<QJsonObject> ReportLines(const QString& file) {
    QList<QJsonObject> lines;
    for (const QByteArray& line : testutils::readAll(file).split('\n')) {
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError) return {};
        lines << document.object();
    }
    return lines;
}

QStringList WritePhotos(const testutils::Sandbox& sandbox, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Zero-padded to two digits, e.g. i = 3 gives p03.jpg, so up to 100 names come back
        // already sorted.
        const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        // Width and seed change with i, so every photo, and every result, differs.
        marquetta::WriteJpegFile(clitest::photo(96 + i, 64, i), sandbox.path(name));
        names << name;
    }
    return names;
}

const QStringList kStyle{"--font", "DejaVu Sans", "--text", "Shard", "--size", "20"};

}  // namespace

class TestJobRunners : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // N processes started at once over one folder, one shard each, write
    // exactly what one process writes, and every source is in exactly one
    // report line.
    void shardsTogetherWriteWhatOneProcessWrites_data() {
        QTest::addColumn<int>("shards");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("4") << 4;
    }
    void shardsTogetherWriteWhatOneProcessWrites() {
        QFETCH(int, shards);
        testutils::Sandbox single;
        testutils::Sandbox sharded;
        testutils::Sandbox reports;
        WritePhotos(single, 12);
        const QStringList names = WritePhotos(sharded, 12);
        // One process with one job over an identical folder gives the reference results.
        const clitest::Finished one =
            clitest::run(kStyle + QStringList{"--backup", "--jobs", "1", single.path()});
        QVERIFY2(one.Status == 0, qPrintable(one.Err));

        QList<QProcess*> processes;
        // Every shard is started before any is waited on, so they run at the same time over one
        // folder, each with its own report. The processes are children of the test object and are
        // freed with it.
        for (int k = 0; k < shards; ++k) {
            auto* process = new QProcess(this);
            process->start(
                clitest::program(),
                kStyle + QStringList{"--backup", "--shard",
                                     QStringLiteral("%1/%2").arg(k).arg(shards), "--report",
                                     reports.path(QStringLiteral("%1.jsonl").arg(k)),
                                     sharded.path()});
            processes << process;
        }
        for (QProcess* process : processes) {
            // Up to four minutes for each shard.
            QVERIFY(process->waitForFinished(240000));
            QCOMPARE(process->exitCode(), 0);
        }
        clitest::compareFolders(sharded.path(), single.path());

        QStringList reported;
        for (int k = 0; k < shards; ++k) {
            const QList<QJsonObject> lines =
                ReportLines(reports.path(QStringLiteral("%1.jsonl").arg(k)));
            QVERIFY(!lines.isEmpty());
            QVERIFY(lines.last().value("summary").toBool());
            // Every line but the closing summary must be a written source tagged with its shard,
            // e.g. "1/4".
            for (const QJsonObject& line : lines.mid(0, lines.size() - 1)) {
                QCOMPARE(line.value("status").toString(), QStringLiteral("written"));
                QCOMPARE(line.value("shard").toString(),
                         QStringLiteral("%1/%2").arg(k).arg(shards));
                reported << QFileInfo(line.value("path").toString()).fileName();
            }
        }
        // Sorted, the names from all reports must equal the sources exactly: a source reported
        // twice, or by no shard, makes the lists differ.
        reported.sort();
        QCOMPARE(reported, names);
    }

    // A list on standard input, NUL-separated, with a name that is not UTF-8:
    // the file is found, stamped and written beside itself under the right bytes.
    void filesFromStandardInputKeepTheBytesOfEachName() {
        testutils::Sandbox sandbox;
        const QByteArray folder = QFile::encodeName(sandbox.path());
        // The byte 0xE9 alone is not valid UTF-8, so the name is built from raw bytes and made
        // with ::rename.
        const QByteArray odd = folder + "/lat1\xe9.jpg";
        const QImage picture = clitest::photo(80, 60, 3);
        QVERIFY(picture.save(QStringLiteral("%1/plain.jpg").arg(sandbox.path()), "JPG"));
        QVERIFY(QFile::copy(sandbox.path("plain.jpg"), sandbox.path("copy.jpg")));
        QCOMPARE(::rename(QFile::encodeName(sandbox.path("copy.jpg")).constData(), odd.constData()),
                 0);
        QProcess process;
        process.start(clitest::program(),
                      kStyle + QStringList{"--backup", "--files-from", "-", "--null", "--report",
                                           sandbox.path("report.jsonl")});
        // Each name ends in NUL; a last extra NUL adds an empty entry, and the run must still exit
        // 0.
        process.write(odd + '\0' + folder + "/plain.jpg" + '\0' + '\0');
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(240000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        struct stat st {};
        // Results are looked up by their raw bytes, with _wtm before the extension.
        QCOMPARE(::stat((folder + "/lat1\xe9_wtm.jpg").constData(), &st), 0);
        QCOMPARE(::stat((folder + "/plain_wtm.jpg").constData(), &st), 0);
        const QList<QJsonObject> lines = ReportLines(sandbox.path("report.jsonl"));
        // Two sources and the summary.
        QCOMPARE(lines.size(), 3);
        // Lines come as files finish; find the odd name's line by its text.
        const QString shown = QString::fromUtf8(folder) + "/lat1\\xe9.jpg";
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QJsonObject& o) {
            return o.value("path").toString() == shown;
        });
        QVERIFY(line != lines.end());
        QCOMPARE(line->value("path_hex").toString().toLatin1(), odd.toHex());
        // The sandbox removes names through Qt, which cannot spell these.
        QCOMPARE(::unlink(odd.constData()), 0);
        QCOMPARE(::unlink((folder + "/lat1\xe9_wtm.jpg").constData()), 0);
    }

    // A second run with --skip-existing leaves finished sources alone and
    // reports them as skipped, not failed; a source newer than its result is
    // stamped again.
    void skipExistingAndTheReportOfEachStatus() {
        testutils::Sandbox sandbox;
        WritePhotos(sandbox, 3);
        // A text file under a picture's name makes each run end with status 1.
        sandbox.write("broken.jpg", "no picture");
        const QStringList arguments = kStyle + QStringList{"--backup",
                                                           "--skip-existing",
                                                           "--jobs",
                                                           "1",
                                                           "--report",
                                                           sandbox.path("report.jsonl"),
                                                           sandbox.path("p00.jpg"),
                                                           sandbox.path("p01.jpg"),
                                                           sandbox.path("p02.jpg"),
                                                           sandbox.path("broken.jpg")};
        QCOMPARE(clitest::run(arguments).Status, 1);
        // A modification time a minute ahead makes p01 newer than its result from the first run,
        // so it is stamped again while p00 and p02 are skipped.
        QFile touched(sandbox.path("p01.jpg"));
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                    QFileDevice::FileModificationTime));
        touched.close();

        const clitest::Finished again = clitest::run(arguments);
        QCOMPARE(again.Status, 1);
        QVERIFY2(again.Err.contains("1 of 4 file(s) written, 2 skipped, 1 failed"),
                 qPrintable(again.Err));
        const QList<QJsonObject> lines = ReportLines(sandbox.path("report.jsonl"));
        // The second run's report holds only its own lines: four sources and the summary.
        QCOMPARE(lines.size(), 5);
        QStringList statuses;
        for (const QJsonObject& line : lines.mid(0, 4)) statuses << line.value("status").toString();
        // With one job the statuses follow the argument order: p00, p01, p02, broken.jpg.
        QCOMPARE(statuses, (QStringList{"skipped", "written", "skipped", "failed"}));
        QVERIFY(lines[3].value("message").toString().contains("broken.jpg"));
        // The stamped source lists one result file.
        QCOMPARE(lines[1].value("results").toArray().size(), 1);
        QCOMPARE(lines[4].value("skipped").toInt(), 2);
        QCOMPARE(lines[4].value("failed").toInt(), 1);
    }

    void shardUsageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        // Shard indices run from 0 to N − 1, so 2/2 is out of range.
        QTest::newRow("shard out of range") << QStringList{"--shard", "2/2", "x.jpg"};
        QTest::newRow("shard without count") << QStringList{"--shard", "1", "x.jpg"};
        QTest::newRow("variable not set")
            << QStringList{"--shard-from-env", "MARQUETTA_NO_SUCH_VARIABLE/4", "x.jpg"};
        QTest::newRow("null without a list") << QStringList{"--null", "x.jpg"};
    }
    void shardUsageErrors() {
        QFETCH(QStringList, arguments);
        // Status 2 marks a usage error; x.jpg does not exist and is never reached.
        QCOMPARE(clitest::run(arguments).Status, 2);
    }
};

QTEST_GUILESS_MAIN(TestJobRunners)
#include "test_job_runners.moc"
