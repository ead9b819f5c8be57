#include <signal.h>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include "cli/cli_process.h"
#include "core/image/stamp_record.h"

// Runs that can be repeated without harm: results marked with our record, and
// a run over sources replaced in place that leaves the stamped ones alone,
// also after a run that was killed part-way.
namespace {

const QStringList kStyle{"--font", "DejaVu Sans", "--text", "Once", "--size", "18"};

QStringList WritePhotos(const QString& folder, int count, int width = 120, int height = 80) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        marquetta::WriteJpegFile(clitest::photo(width + i, height, i), QDir(folder).filePath(name));
        names << name;
    }
    return names;
}

QList<QJsonObject> ReportLines(const QString& file) {
    QList<QJsonObject> lines;
    for (const QByteArray& line : testutils::readAll(file).split('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject()) lines << document.object();
    }
    return lines;
}

// The file names of the report's lines with `status`.
QStringList NamesWith(const QList<QJsonObject>& lines, const QString& status) {
    QStringList names;
    for (const QJsonObject& line : lines) {
        if (line.value("status").toString() == status) {
            names << QFileInfo(line.value("path").toString()).fileName();
        }
    }
    names.sort();
    return names;
}

bool CarriesRecord(const QString& path) {
    return testutils::readAll(path).contains(marquetta::kStampRecordNamespace);
}

}  // namespace

class TestSafeReruns : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // A second run with --skip-stamped over sources the first run replaced:
    // the same style leaves them alone (reported as skipped), a changed style
    // stamps them again, and sources the first run did not mark are stamped.
    void skipStampedLeavesOnlyTheSameStyleAlone_data() {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("same style") << QStringList{"--skip-stamped"} << QStringList{} << true;
        QTest::newRow("first only marked")
            << QStringList{"--stamp-record"} << QStringList{} << true;
        QTest::newRow("marked, metadata stripped")
            << QStringList{"--stamp-record", "--strip-metadata"} << QStringList{} << true;
        QTest::newRow("text changed")
            << QStringList{"--skip-stamped"} << QStringList{"--text", "Twice"} << false;
        QTest::newRow("angle changed")
            << QStringList{"--skip-stamped"} << QStringList{"--angle", "30"} << false;
        QTest::newRow("first not marked") << QStringList{} << QStringList{} << false;
    }
    void skipStampedLeavesOnlyTheSameStyleAlone() {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, skipped);
        testutils::Sandbox sandbox;
        WritePhotos(sandbox.path(), 2);
        const clitest::Finished one = clitest::run(kStyle + first + QStringList{sandbox.path()});
        QVERIFY2(one.Status == 0, qPrintable(one.Err));
        const QByteArray stampedOnce = testutils::readAll(sandbox.path("p000.jpg"));

        const QString report = sandbox.path("report.jsonl");
        const clitest::Finished two =
            clitest::run(kStyle + second +
                         QStringList{"--skip-stamped", "--report", report, "--jobs", "1",
                                     sandbox.path("p000.jpg"), sandbox.path("p001.jpg")});
        QVERIFY2(two.Status == 0, qPrintable(two.Err));
        const QList<QJsonObject> lines = ReportLines(report);
        QCOMPARE(lines.size(), 3);
        const QString status = skipped ? QStringLiteral("skipped") : QStringLiteral("written");
        QCOMPARE(lines[0].value("status").toString(), status);
        QCOMPARE(lines[1].value("status").toString(), status);
        QCOMPARE(lines[2].value("skipped").toInt(), skipped ? 2 : 0);
        QCOMPARE(lines[2].value("failed").toInt(), 0);
        if (skipped) {
            QVERIFY(lines[0].value("message").toString().contains("already stamped"));
            QCOMPARE(testutils::readAll(sandbox.path("p000.jpg")), stampedOnce);
        } else {
            QVERIFY(testutils::readAll(sandbox.path("p000.jpg")) != stampedOnce);
            // What a run with --skip-stamped stamps, it marks.
            QVERIFY(CarriesRecord(sandbox.path("p000.jpg")));
        }
    }

    // The record is off unless asked for, by option or by the settings file;
    // a run without it writes the bytes it always wrote.
    void theRecordIsWrittenOnlyWhenAsked_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("marked");
        QTest::newRow("default") << QStringList{} << QByteArray() << false;
        QTest::newRow("key off") << QStringList{} << QByteArray("[Options]\nStampRecord=0\n")
                                 << false;
        QTest::newRow("key on") << QStringList{} << QByteArray("[Options]\nStampRecord=1\n")
                                << true;
        QTest::newRow("option") << QStringList{"--stamp-record"} << QByteArray() << true;
        QTest::newRow("png option")
            << QStringList{"--stamp-record", "--format", "png"} << QByteArray() << true;
        QTest::newRow("skip-stamped") << QStringList{"--skip-stamped"} << QByteArray() << true;
    }
    void theRecordIsWrittenOnlyWhenAsked() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, settings);
        QFETCH(bool, marked);
        testutils::Sandbox sandbox;
        const QString ini = sandbox.write("marquetta.ini", settings);
        QDir().mkdir(sandbox.path("plain"));
        QDir().mkdir(sandbox.path("asked"));
        WritePhotos(sandbox.path("plain"), 1);
        WritePhotos(sandbox.path("asked"), 1);
        const QStringList format =
            options.contains("png") ? QStringList{"--format", "png"} : QStringList{};
        const QString empty = sandbox.write("empty.ini", QByteArray());
        const QStringList plainRun =
            kStyle + format + QStringList{"--settings", empty, "--backup", sandbox.path("plain")};
        const QStringList askedRun =
            kStyle + options + QStringList{"--settings", ini, "--backup", sandbox.path("asked")};
        QCOMPARE(clitest::run(plainRun).Status, 0);
        QCOMPARE(clitest::run(askedRun).Status, 0);
        const QString result = options.contains("png") ? "p000_wtm.png" : "p000_wtm.jpg";
        const QString asked = QDir(sandbox.path("asked")).filePath(result);
        const QString plain = QDir(sandbox.path("plain")).filePath(result);
        QCOMPARE(CarriesRecord(asked), marked);
        QVERIFY(!CarriesRecord(plain));
        if (!marked) QCOMPARE(testutils::readAll(asked), testutils::readAll(plain));
    }

    // A BMP result cannot carry the record: replacing a BMP source in place
    // with --skip-stamped fails before anything is written, since a re-run
    // could not tell the stamped picture from the original.
    void skipStampedRefusesToReplaceABmpInPlace() {
        testutils::Sandbox sandbox;
        marquetta::WriteBmpFile(clitest::photo(60, 40, 1), sandbox.path("a.bmp"));
        const QByteArray original = testutils::readAll(sandbox.path("a.bmp"));
        const clitest::Finished run = clitest::run(
            kStyle + QStringList{"--skip-stamped", "--format", "bmp", sandbox.path("a.bmp")});
        QCOMPARE(run.Status, 1);
        QVERIFY2(run.Err.contains("a BMP result cannot carry the stamp record"),
                 qPrintable(run.Err));
        QCOMPARE(testutils::readAll(sandbox.path("a.bmp")), original);
        // Under a new name nothing is replaced, so the run goes ahead.
        QCOMPARE(clitest::run(kStyle + QStringList{"--skip-stamped", "--format", "bmp", "--backup",
                                                   sandbox.path("a.bmp")})
                     .Status,
                 0);
    }

    // A run in place without backup, killed part-way, then run again with
    // --skip-stamped: every source ends stamped exactly once, byte for byte
    // what one uninterrupted run writes, and no temporary file is left.
    void aKilledRunFinishesWithEverySourceStampedOnce() {
        constexpr int kCount = 60;
        testutils::Sandbox whole;
        testutils::Sandbox killed;
        testutils::Sandbox reports;
        WritePhotos(whole.path(), kCount, 320, 240);
        const QStringList names = WritePhotos(killed.path(), kCount, 320, 240);
        const QStringList options = kStyle + QStringList{"--skip-stamped", "--jobs", "2"};
        const clitest::Finished uninterrupted = clitest::run(options + QStringList{whole.path()});
        QVERIFY2(uninterrupted.Status == 0, qPrintable(uninterrupted.Err));

        const QString firstReport = reports.path("first.jsonl");
        QProcess first;
        first.start(clitest::program(),
                    options + QStringList{"--report", firstReport, killed.path()});
        QVERIFY(first.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (ReportLines(firstReport).size() < 5 && clock.elapsed() < 120000) {
            QThread::msleep(2);
        }
        QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGKILL), 0);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        const QList<QJsonObject> firstLines = ReportLines(firstReport);
        QVERIFY(firstLines.size() >= 5);
        QVERIFY2(firstLines.size() < kCount, "the run ended before it was killed");
        QVERIFY(!firstLines.last().value("summary").toBool());

        const QString secondReport = reports.path("second.jsonl");
        const clitest::Finished second =
            clitest::run(options + QStringList{"--report", secondReport, killed.path()});
        QVERIFY2(second.Status == 0, qPrintable(second.Err));
        clitest::compareFolders(killed.path(), whole.path());

        // No source was written by both runs: the second skipped everything
        // the first had finished, reported or not, and wrote the rest.
        const QList<QJsonObject> secondLines = ReportLines(secondReport);
        QCOMPARE(secondLines.size(), kCount + 1);
        const QStringList skipped = NamesWith(secondLines, "skipped");
        for (const QString& name : NamesWith(firstLines, "written"))
            QVERIFY2(skipped.contains(name), qPrintable(name));
        QStringList everySource = NamesWith(secondLines, "written") + skipped;
        everySource.sort();
        QCOMPARE(everySource, names);
        QVERIFY(NamesWith(secondLines, "failed").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSafeReruns)
#include "test_safe_reruns.moc"
