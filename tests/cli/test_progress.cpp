/*
 * Checks the exact text Progress writes in Normal and Quiet modes for a four-file batch. Each case
 * passes a reporting function to Written. Written runs it against a Progress bound to a temporary
 * file, calls Finish, and returns what the file holds.
 */
#include <QtTest>
#include <cstdio>
#include <memory>

#include "cli/progress.h"

using namespace marquetta;

namespace {

// What the progress wrote into a file (never a terminal, so lines, not a bar).
template <typename Report>
QString Written(Progress::Mode mode, Report report) {
    // std::tmpfile gives an unnamed file that goes away when closed, and the deleter closes it on
    // every return, the early one included.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::tmpfile(), std::fclose);
    if (!stream) return QStringLiteral("(no temporary file)");
    {
        // The inner block ends the Progress before the stream is rewound, so everything it writes
        // up to its destruction is read back.
        Progress progress(stream.get(), 4, mode);
        report(progress);
        progress.Finish();
    }
    std::rewind(stream.get());
    QByteArray bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0;)
        bytes.append(buffer, static_cast<qsizetype>(n));
    return QString::fromLocal8Bit(bytes);
}

// The counter follows call order, not names: d.jpg is reported third, so it shows as [3/4] ahead
// of c.jpg.
void FourFilesOneFails(Progress& progress) {
    progress.Written(QStringLiteral("a.jpg"), {QStringLiteral("a.png")});
    progress.Failed(QStringLiteral("b.jpg"), QStringLiteral("cannot be read"));
    progress.Skipped(QStringLiteral("d.jpg"), QStringLiteral("up to date"));
    progress.Written(QStringLiteral("c.jpg"), {QStringLiteral("c.pdf"), QStringLiteral("c.jpg")});
}

}  // namespace

class TestProgress : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void normalModeHasALinePerFile() {
        QCOMPARE(Written(Progress::Mode::Normal, FourFilesOneFails),
                 QStringLiteral("[1/4] a.jpg -> a.png\n"
                                "[2/4] FAILED b.jpg: cannot be read\n"
                                "[3/4] skipped d.jpg: up to date\n"
                                "[4/4] c.jpg -> c.pdf, c.jpg\n"));
    }

    // The failure keeps its [2/4], so the files Quiet mode hides still count.
    void quietModeShowsOnlyFailures() {
        QCOMPARE(Written(Progress::Mode::Quiet, FourFilesOneFails),
                 QStringLiteral("[2/4] FAILED b.jpg: cannot be read\n"));
    }

    // A Note is written as given, with no counter.
    void quietModeKeepsNotes() {
        QCOMPARE(Written(Progress::Mode::Quiet,
                         [](Progress& progress) { progress.Note(QStringLiteral("note: x")); }),
                 QStringLiteral("note: x\n"));
    }
};

QTEST_GUILESS_MAIN(TestProgress)
#include "test_progress.moc"
