// marquetta-batch over a long list on standard input (--files-from -) against
// a short one: does a file cost the same at the 10,000th as at the 100th, and
// does the process grow with the list? Each run is one child process; its
// wall time and its peak resident memory (ru_maxrss from wait4) are printed,
// with the time per file, also less the start-up of a one-file run.
// The pictures are 640 × 480 (0.3 MP) photo-like JPEGs made by
// bench_make_photos into CORPUS (kept for later runs); results replace the
// sources, so the corpus is stamped again on every run, which costs the same.
// usage: bench_many_files [CORPUS=/tmp/marquetta-many] [LONG=10000] [SHORT=100]
//                         [JOBS=1] [REPEAT=3]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

extern char** environ;

namespace {

struct Figures {
    double Seconds = 0;
    long PeakKilobytes = 0;
    int Status = -1;
};

// Runs `argv` with `input` on its standard input; wall time and peak memory
// of that child alone.
Figures RunChild(const std::vector<QByteArray>& arguments, const QByteArray& input) {
    std::vector<char*> argv;
    for (const QByteArray& a : arguments) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        ::close(pipeEnds[1]);
        return {};
    }
    for (qsizetype done = 0; done < input.size();) {
        const ssize_t n = ::write(pipeEnds[1], input.constData() + done,
                                  static_cast<size_t>(input.size() - done));
        if (n <= 0) break;
        done += n;
    }
    ::close(pipeEnds[1]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Figures figures;
    figures.Seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    figures.PeakKilobytes = usage.ru_maxrss;
    figures.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return figures;
}

QByteArray ListOf(const QString& corpus, int count) {
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        list += QFile::encodeName(
                    QDir(corpus).filePath(QStringLiteral("p%1.jpg").arg(i, 5, 10, QChar('0')))) +
                '\n';
    }
    return list;
}

// The median of `repeat` runs by time; the peak memory is the largest seen.
Figures Measure(const std::vector<QByteArray>& command, const QByteArray& list, int repeat) {
    std::vector<Figures> runs;
    long peak = 0;
    for (int i = 0; i < repeat; ++i) {
        runs.push_back(RunChild(command, list));
        if (runs.back().Status != 0) return runs.back();
        peak = std::max(peak, runs.back().PeakKilobytes);
    }
    std::sort(runs.begin(), runs.end(),
              [](const Figures& a, const Figures& b) { return a.Seconds < b.Seconds; });
    Figures median = runs[runs.size() / 2];
    median.PeakKilobytes = peak;
    return median;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList a = application.arguments();
    const QString corpus = a.size() > 1 ? a[1] : QStringLiteral("/tmp/marquetta-many");
    const int longCount = a.size() > 2 ? a[2].toInt() : 10000;
    const int shortCount = a.size() > 3 ? a[3].toInt() : 100;
    const int jobs = a.size() > 4 ? a[4].toInt() : 1;
    const int repeat = a.size() > 5 ? a[5].toInt() : 3;
    const QString here = QCoreApplication::applicationDirPath();
    const QString batch = QDir(here).filePath(QStringLiteral("../src/marquetta-batch"));

    std::printf("making %d pictures of 640 x 480 in %s (kept for later runs) ...\n", longCount,
                qPrintable(corpus));
    std::fflush(stdout);
    if (QProcess::execute(QDir(here).filePath(QStringLiteral("bench_make_photos")),
                          {corpus, QString::number(longCount), QStringLiteral("640"),
                           QStringLiteral("480")}) != 0) {
        std::fprintf(stderr, "bench_make_photos failed\n");
        return 1;
    }

    const std::vector<QByteArray> command = {QFile::encodeName(batch),
                                             "--font",
                                             "DejaVu Sans",
                                             "--text",
                                             "(c) 2026 Marquetta",
                                             "--size",
                                             "24",
                                             "--quiet",
                                             "--jobs",
                                             QByteArray::number(jobs),
                                             "--files-from",
                                             "-"};
    std::printf("marquetta-batch --files-from - --jobs %d, median of %d runs (the long run once)\n",
                jobs, repeat);
    std::printf("%8s %10s %12s %14s %12s\n", "files", "wall s", "ms/file", "ms/file-start",
                "peak RSS MB");
    const Figures start = Measure(command, ListOf(corpus, 1), repeat);
    double shortPerFile = 0;
    double longPerFile = 0;
    long shortPeak = 0;
    long longPeak = 0;
    for (const int count : {1, shortCount, 1000, longCount}) {
        if (count > longCount) continue;
        const Figures f = Measure(command, ListOf(corpus, count), count >= 1000 ? 1 : repeat);
        if (f.Status != 0) {
            std::fprintf(stderr, "marquetta-batch ended with status %d over %d files\n", f.Status,
                         count);
            return 1;
        }
        const double perFile = f.Seconds * 1000.0 / count;
        const double lessStart =
            count > 1 ? (f.Seconds - start.Seconds) * 1000.0 / (count - 1) : perFile;
        std::printf("%8d %10.2f %12.2f %14.2f %12.1f\n", count, f.Seconds, perFile, lessStart,
                    static_cast<double>(f.PeakKilobytes) / 1024.0);
        std::fflush(stdout);
        if (count == shortCount) {
            shortPerFile = lessStart;
            shortPeak = f.PeakKilobytes;
        }
        if (count == longCount) {
            longPerFile = lessStart;
            longPeak = f.PeakKilobytes;
        }
    }
    if (shortPerFile > 0 && longPerFile > 0) {
        std::printf(
            "per file (start-up taken off): %d files %+.1f %% against %d files; "
            "peak memory %+.1f MB\n",
            longCount, (longPerFile / shortPerFile - 1.0) * 100.0, shortCount,
            static_cast<double>(longPeak - shortPeak) / 1024.0);
    }
    return 0;
}
