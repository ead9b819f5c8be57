#include <signal.h>
#include <sys/resource.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include "cli/cli_process.h"

using marquetta::WriteJpegFile;

// marquetta-batch's PDF results when things go wrong: a run killed part-way
// leaves no stamped JPEG in the temporary folder, and a PDF that cannot be
// written is reported as what is on the disk.
namespace {

const QStringList kStyle{"--font", "DejaVu Sans", "--text", "Paper", "--size", "24"};

// The files in a folder, hidden ones too; not the folders (Qt makes its
// runtime folder in the temporary folder when the session has none).
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// marquetta-batch with no file larger than `maxFileSize` bytes: a write past
// it fails (EFBIG) as a write to a full disk does.
clitest::Finished RunWithFileSizeLimit(const QStringList& arguments, qint64 maxFileSize) {
    return clitest::run(arguments, [maxFileSize] {
        const rlimit limit{static_cast<rlim_t>(maxFileSize), static_cast<rlim_t>(maxFileSize)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    });
}

}  // namespace

class TestPdfResults : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // A PDF in place of its source embeds a stamped JPEG that must not take
    // the source's name. That JPEG never has a name at all, so a run killed
    // while it writes one leaves nothing in the temporary folder, and the
    // source folder holds only the sources and the finished PDFs.
    void aKilledInPlacePdfRunLeavesNoTemporaryJpeg_data() {
        QTest::addColumn<QString>("jpeg");
        QTest::newRow("re-encoded") << "reencode";
        QTest::newRow("stamped in blocks") << "exact";
    }
    void aKilledInPlacePdfRunLeavesNoTemporaryJpeg() {
        QFETCH(QString, jpeg);
        testutils::Sandbox sandbox;
        const QString temporary = sandbox.path("tmp");
        const QString photos = sandbox.path("photos");
        QVERIFY(QDir().mkpath(temporary));
        QVERIFY(QDir().mkpath(photos));
        constexpr int kCount = 12;
        QStringList sources;
        for (int i = 0; i < kCount; ++i) {
            sources << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            WriteJpegFile(clitest::photo(1600, 1200, i), QDir(photos).filePath(sources.last()));
        }
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        run.setProcessEnvironment(environment);
        run.start(clitest::program(),
                  kStyle + QStringList{"--format", "pdf", "--jpeg", jpeg, "--jobs", "1", photos});
        QVERIFY(run.waitForStarted());

        // Watched until two PDFs are done (the third is then being made),
        // so that the kill lands while a JPEG is being written or embedded.
        QStringList seen;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000 && run.state() == QProcess::Running) {
            seen << FilesIn(temporary);
            if (!seen.isEmpty()) break;
            if (QDir(photos).entryList({QStringLiteral("*.pdf")}, QDir::Files).size() >= 2) break;
            QThread::usleep(200);
        }
        QCOMPARE(::kill(static_cast<pid_t>(run.processId()), SIGKILL), 0);
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);

        QCOMPARE(seen, QStringList());
        QCOMPARE(FilesIn(temporary), QStringList());
        QStringList left = FilesIn(photos);
        const QStringList pdfs = left.filter(QStringLiteral(".pdf"));
        QVERIFY2(pdfs.size() >= 2 && pdfs.size() < kCount, qPrintable(pdfs.join(' ')));
        for (const QString& pdf : pdfs) left.removeOne(pdf);
        QCOMPARE(left, sources);
    }

    // A PDF that cannot be written, the disk being full, is reported as it
    // is left: an earlier file of its name is kept as it was, or there is
    // none; a stamped JPEG written beside it is named.
    void aFailedPdfIsReportedAsTheDiskHoldsIt_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("beside");
        QTest::addColumn<bool>("earlier");
        const QStringList batch = kStyle + QStringList{"--format", "pdf", "--backup", "a.jpg"};
        const QStringList command{"pdf", "album.pdf", "a.jpg"};
        QTest::newRow("batch, no earlier file") << batch << "a_wtm.pdf"
                                                << "a_wtm.jpg" << false;
        QTest::newRow("batch, an earlier file") << batch << "a_wtm.pdf"
                                                << "a_wtm.jpg" << true;
        QTest::newRow("pdf command, no earlier file") << command << "album.pdf"
                                                      << "" << false;
        QTest::newRow("pdf command, an earlier file") << command << "album.pdf"
                                                      << "" << true;
    }
    void aFailedPdfIsReportedAsTheDiskHoldsIt() {
        QFETCH(QStringList, options);
        QFETCH(QString, pdf);
        QFETCH(QString, beside);
        QFETCH(bool, earlier);
        // The same run without a limit tells how large the PDF comes out.
        testutils::Sandbox unlimited;
        testutils::Sandbox full;
        for (const testutils::Sandbox* sandbox : {&unlimited, &full})
            WriteJpegFile(clitest::photo(400, 300, 7), sandbox->path("a.jpg"));
        // The file names of the options, in the sandbox.
        const auto inFolder = [&options](const testutils::Sandbox& sandbox) {
            QStringList placed;
            for (const QString& option : options) {
                const bool file = option.endsWith(QLatin1String(".jpg")) ||
                                  option.endsWith(QLatin1String(".pdf"));
                placed << (file ? sandbox.path(option) : option);
            }
            return placed;
        };
        QCOMPARE(clitest::run(inFolder(unlimited)).Status, 0);
        const qint64 pdfSize = QFileInfo(unlimited.path(pdf)).size();
        QVERIFY(pdfSize > 0);
        if (earlier) full.write(pdf, QByteArray("an earlier PDF"));

        // The JPEG beside fits, the PDF (that JPEG and its pages) does not.
        const clitest::Finished finished = RunWithFileSizeLimit(inFolder(full), pdfSize - 100);
        QVERIFY2(finished.Status == 1, qPrintable(finished.Err));
        const QString written =
            earlier ? QStringLiteral("Writing \"%1\" failed; an earlier file of that name is kept.")
                    : QStringLiteral("Writing \"%1\" failed; no file of that name was written.");
        QVERIFY2(finished.Err.contains(written.arg(full.path(pdf))), qPrintable(finished.Err));
        if (earlier) {
            QCOMPARE(testutils::readAll(full.path(pdf)), QByteArray("an earlier PDF"));
        } else {
            QVERIFY(!QFileInfo::exists(full.path(pdf)));
        }
        if (!beside.isEmpty()) {
            QVERIFY2(finished.Err.contains(
                         QStringLiteral("The stamped JPEG \"%1\" is written beside it.")
                             .arg(full.path(beside))),
                     qPrintable(finished.Err));
            QCOMPARE(testutils::readAll(full.path(beside)),
                     testutils::readAll(unlimited.path(beside)));
        }
        QCOMPARE(clitest::filesIn(full.path()).filter(QStringLiteral(".tmp")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPdfResults)
#include "test_pdf_results.moc"
