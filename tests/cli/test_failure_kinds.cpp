/*
 * Drives marquetta-batch against sources built to fail in one known way each, and checks how the
 * run classes each failure. It checks the exit status, the "failure" member of every failed report
 * line and the transient count in the summary line. Each data row pairs a Sources lambda, which
 * builds files in a sandbox and returns their arguments, with an optional ChildSetup hook. The
 * hook is handed to clitest::run and sets a process limit for that run. RunAndReadReport runs the
 * program with a fixed style and folds the JSON-lines report into a Reported value. The second
 * test fills a small tmpfs that holds the source and expects every output format to fail as
 * transient while the source keeps its bytes.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <functional>

#include "cli/cli_process.h"
#include "mounts.h"

using marquetta::WriteJpegFile;

// marquetta-batch's exit status tells a job runner whether running again can
// help: 1 when every failure came from the pictures themselves, 75 when some
// failure came from the machine at the time; the report names each kind.
namespace {

// Fixed font, text and size, so runs differ only in their sources and options.
const QStringList kStyle{"--font", "DejaVu Sans", "--text", "Kind", "--size", "24"};

// Makes the sources of one case in `folder` and returns the arguments that
// name them.
using Sources = std::function<QStringList(const testutils::Sandbox& folder)>;
using ChildSetup = std::function<void()>;

// What one run showed: the exit status, standard error for the failure messages, and what was read
// from the report; -1 marks a value that was never filled.
struct Reported {
    int Status = -1;
    QString Err;
    // The "failure" member of each failed line, in the order of the lines.
    QStringList Kinds;
    // Stays -1 when there is no summary line or it lacks an integer "transient", which then fails
    // the comparison with the expected count.
    int SummaryTransient = -1;
};

// Asks for one job; the row with two failures compares the kinds in argument order. If the report
// cannot be opened, the status and messages still come back with no kinds, and the test fails on
// the comparison.
Reported RunAndReadReport(const QStringList& arguments, const QString& report,
                          const ChildSetup& childSetup = {}) {
    const clitest::Finished finished = clitest::run(
        kStyle + QStringList{"--jobs", "1", "--report", report} + arguments, childSetup);
    Reported reported{finished.Status, finished.Err, {}, -1};
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) return reported;
    // A line that does not parse yields an empty object and falls through every branch below.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value("summary").toBool()) {
            reported.SummaryTransient = object.value("transient").toInt(-1);
        } else if (object.value("status").toString() == QLatin1String("failed")) {
            reported.Kinds << object.value("failure").toString();
        } else if (object.contains("failure")) {
            reported.Kinds << QStringLiteral("a line that did not fail names a failure");
        }
    }
    return reported;
}

QString Photo(const testutils::Sandbox& folder, const QString& name) {
    const QString path = folder.path(name);
    WriteJpegFile(clitest::photo(160, 120, 3), path);
    return path;
}

// A small JPEG whose frame header claims 15000 × 15000 pixels: a decoder
// needs 900 MB for it before it reads a single scan.
QString HugeClaim(const testutils::Sandbox& folder) {
    const QString path = Photo(folder, QStringLiteral("huge.jpg"));
    QByteArray bytes = testutils::readAll(path);
    // In the frame segment the marker, length and precision take five bytes, so the big-endian
    // height sits at +5 and the width at +7. Without a marker, the empty path returned fails the
    // row's argument check.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0) return {};
    for (const qsizetype at : {frame + 5, frame + 7}) {
        // 15000 splits into 58 and 152 (58 × 256 + 152 = 15000); 15000 × 15000 pixels at four
        // bytes each is the 900 MB of the claim.
        bytes[at] = static_cast<char>(15000 >> 8);
        bytes[at + 1] = static_cast<char>(15000 & 0xFF);
    }
    return folder.write(QStringLiteral("huge.jpg"), bytes);
}

// A name whose reads fail with EIO: the process's own memory at address 0.
QString ReadsFail(const testutils::Sandbox& folder) {
    const QString path = folder.path(QStringLiteral("unreadable.jpg"));
    // /proc/self resolves for whichever process opens the name, so the child reads its own memory.
    // An empty string comes back if the link cannot be made.
    return QFile::link(QStringLiteral("/proc/self/mem"), path) ? path : QString();
}

// Soft and hard limits are set alike, so the child cannot raise the cap again; allocations past it
// fail.
ChildSetup AddressSpaceLimit(rlim_t bytes) {
    return [bytes] {
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    };
}

// SIGXFSZ is ignored because its default action ends the process; once it is ignored, a write past
// the cap fails with EFBIG, which the program can report.
ChildSetup FileSizeLimit(rlim_t bytes) {
    return [bytes] {
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    };
}

// Fills the file system that holds `folder` until a write fails.
bool FillDisk(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const QByteArray block(4096, 'x');
    // Writes 4096-byte blocks until one writes nothing or fails; the filler stays, so the file
    // system remains full during the run.
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    // errno is read before close, which could change it; a stop for any reason other than ENOSPC
    // counts as not full.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// ASan maps large shadow regions of virtual memory, so a 512 MiB address-space cap would stop a
// sanitized child for reasons unrelated to the picture; the row that needs the cap is left out
// then.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

}  // namespace

class TestFailureKinds : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void exitStatusFollowsTheKinds_data() {
        QTest::addColumn<Sources>("sources");
        QTest::addColumn<ChildSetup>("childSetup");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("kinds");
        const QStringList picture{"picture"};
        const QStringList transient{"transient"};
        QTest::newRow("undecodable") << Sources([](const testutils::Sandbox& folder) {
            return QStringList{folder.write("noise.jpg", QByteArray("\xFF\xD8\xFF not a JPEG"))};
        }) << ChildSetup() << 1 << picture;
        QTest::newRow("refused: its result would overwrite a picture")
            << Sources([](const testutils::Sandbox& folder) {
                   // a.bmp already holds other bytes under the name the BMP result of a.jpg would
                   // take.
                   folder.write("a.bmp", QByteArray("a picture of its own"));
                   return QStringList{"--format", "bmp", Photo(folder, "a.jpg")};
               })
            << ChildSetup() << 1 << picture;
        QTest::newRow("damaged, to be replaced in place")
            << Sources([](const testutils::Sandbox& folder) {
                   const QByteArray whole = testutils::readAll(Photo(folder, "cut.jpg"));
                   // Keeps the first half of an encoded photo under the same name, so the damaged
                   // source is also the file its result would replace.
                   return QStringList{folder.write("cut.jpg", whole.left(whole.size() / 2))};
               })
            << ChildSetup() << 1 << picture;
        // A limit on the size of a file stays on a run that tries again.
        QTest::newRow("over the file-size limit") << Sources([](const testutils::Sandbox& folder) {
            return QStringList{"--backup", Photo(folder, "a.jpg")};
        }) << FileSizeLimit(4096) << 1 << picture;
        QTest::newRow("I/O error") << Sources([](const testutils::Sandbox& folder) {
            // The read fails with EIO, which comes from the machine and not the picture, hence 75.
            return QStringList{"--backup", ReadsFail(folder)};
        }) << ChildSetup() << 75 << transient;
        QTest::newRow("an I/O error after an undecodable file")
            << Sources([](const testutils::Sandbox& folder) {
                   // The undecodable file comes first, so the kinds read picture then transient,
                   // and the summary counts one transient.
                   return QStringList{"--backup",
                                      folder.write("a-noise.jpg", QByteArray("\xFF\xD8\xFF no")),
                                      ReadsFail(folder)};
               })
            << ChildSetup() << 75 << QStringList{"picture", "transient"};
        if (!kAddressSanitizer) {
            QTest::newRow("not enough memory") << Sources([](const testutils::Sandbox& folder) {
                // 512 << 20 is 536,870,912 bytes, below the 900 MB the huge claim needs, so
                // decoding runs out of memory.
                return QStringList{"--backup", HugeClaim(folder)};
            }) << AddressSpaceLimit(rlim_t{512} << 20)
                                               << 75 << transient;
        }
    }
    void exitStatusFollowsTheKinds() {
        QFETCH(Sources, sources);
        QFETCH(ChildSetup, childSetup);
        QFETCH(int, status);
        QFETCH(QStringList, kinds);
        testutils::Sandbox folder;
        testutils::Sandbox reports;
        const QStringList arguments = sources(folder);
        // Each helper returns an empty path when it cannot build its source; catching that here
        // keeps a setup failure from passing as a program failure.
        QVERIFY(!arguments.contains(QString()));
        const Reported reported =
            RunAndReadReport(arguments, reports.path("report.jsonl"), childSetup);
        QVERIFY2(reported.Status == status, qPrintable(reported.Err));
        QCOMPARE(reported.Kinds, kinds);
        // For example 1 for the row with two failures and 0 for rows that fail only on pictures.
        QCOMPARE(reported.SummaryTransient, int(kinds.count("transient")));
    }

    // A full disk fails every writer's result as transient, the PDF writer's
    // own file too (in place of its source, its JPEG goes to the temporary
    // folder, which has room).
    void aFullDiskIsTransient_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("jpg") << QStringList{"--backup"};
        QTest::newRow("jpg in place") << QStringList{};
        QTest::newRow("jpg stamped in blocks") << QStringList{"--backup", "--jpeg", "exact"};
        QTest::newRow("bmp") << QStringList{"--format", "bmp"};
        QTest::newRow("png") << QStringList{"--format", "png"};
        QTest::newRow("pdf and its JPEG") << QStringList{"--format", "pdf", "--backup"};
        QTest::newRow("pdf alone") << QStringList{"--format", "pdf"};
    }
    void aFullDiskIsTransient() {
        QFETCH(QStringList, options);
        testutils::Sandbox sandbox;
        testutils::Sandbox reports;
        const QString disk = sandbox.path("disk");
        testutils::Mounts mounts;
        // 512 KiB holds the 160 × 120 source yet fills quickly; when the mount cannot be made, the
        // test is skipped with the reason Mounts gives.
        if (!mounts.tmpfs(disk, QStringLiteral("512k")))
            QSKIP(qPrintable(QStringLiteral("a small tmpfs is needed to fill a disk: ") +
                             mounts.error()));
        const QString source = disk + QStringLiteral("/a.jpg");
        // The source is written before filling, so it exists whole and only the results find no
        // room.
        WriteJpegFile(clitest::photo(160, 120, 5), source);
        const QByteArray before = testutils::readAll(source);
        // The report goes to another sandbox, so it still has room.
        QVERIFY(FillDisk(disk));

        const Reported reported =
            RunAndReadReport(options + QStringList{source}, reports.path("report.jsonl"));
        QVERIFY2(reported.Status == 75, qPrintable(reported.Err));
        QCOMPARE(reported.Kinds, QStringList{"transient"});
        // Unchanged bytes show that a failed in-place write neither truncated nor replaced the
        // source.
        QCOMPARE(testutils::readAll(source), before);
    }
};

QTEST_MAIN(TestFailureKinds)
#include "test_failure_kinds.moc"
