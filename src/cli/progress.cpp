/*
 * Reports per-file progress on one stream, either as a line per event or as a bar redrawn in place
 * with a carriage return and an erase-line escape. Each public call takes the mutex, updates the
 * counters, then goes through Line or DrawBar. `barShown_` records whether the cursor sits at the
 * end of an unfinished bar, so that Line can wipe it first and Finish can end it with a newline.
 * Quiet mode silences Written and Skipped, but Note and Failed still print their lines.
 */
#include "cli/progress.h"

#include <unistd.h>

#include "core/native_path.h"

namespace marquetta {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

// `bar_` reads `quiet_`, which works because `quiet_` is declared before `bar_` and members are
// initialised in declaration order.
Progress::Progress(std::FILE* stream, int total, Mode mode)
    : stream_(stream),
      total_(total),
      quiet_(mode == Mode::Quiet),
      bar_(!quiet_ && isatty(fileno(stream)) == 1) {}

void Progress::Note(const QString& line) {
    const std::lock_guard lock(mutex_);
    Line(line);
}

void Progress::Written(const QString& source, const QStringList& files) {
    const std::lock_guard lock(mutex_);
    ++done_;
    // The count goes up before the quiet check, so quiet runs still number later failure lines
    // correctly.
    if (quiet_) return;
    if (bar_) {
        DrawBar();
        return;
    }
    Line(QStringLiteral("[%1/%2] %3 -> %4")
             .arg(done_)
             .arg(total_)
             .arg(source, files.join(QStringLiteral(", "))));
}

void Progress::Failed(const QString& source, const QString& cause) {
    const std::lock_guard lock(mutex_);
    ++done_;
    ++failed_;
    Line(QStringLiteral("[%1/%2] FAILED %3: %4").arg(done_).arg(total_).arg(source, cause));
    // In bar mode the failure line replaces the bar, and the bar is then drawn again below it with
    // the failure count.
    if (bar_) DrawBar();
}

void Progress::Skipped(const QString& source, const QString& reason) {
    const std::lock_guard lock(mutex_);
    ++done_;
    if (quiet_) return;
    Line(QStringLiteral("[%1/%2] skipped %3: %4").arg(done_).arg(total_).arg(source, reason));
    if (bar_) DrawBar();
}

void Progress::Finish() {
    const std::lock_guard lock(mutex_);
    if (barShown_) std::fputs("\n", stream_);
    barShown_ = false;
    std::fflush(stream_);
}

void Progress::Line(const QString& text) {
    // A line written over a bar first wipes it; the bar comes back with the next file.
    if (barShown_) std::fputs("\r\x1b[K", stream_);
    barShown_ = false;
    std::fputs((DisplayPath(text) + QLatin1Char('\n')).toLocal8Bit().constData(), stream_);
    std::fflush(stream_);
}

void Progress::DrawBar() {
    // With no total the bar is drawn full, which also avoids dividing by zero. For example, 7 of
    // 20 done gives 7*30/20 = 10 '#' and 20 '-'.
    const int filled = total_ > 0 ? done_ * kBarWidth / total_ : kBarWidth;
    QString text =
        QStringLiteral("\r\x1b[K[%1%2] %3/%4")
            .arg(QString(filled, QLatin1Char('#')), QString(kBarWidth - filled, QLatin1Char('-')))
            .arg(done_)
            .arg(total_);
    if (failed_ > 0) text += QStringLiteral(", %1 failed").arg(failed_);
    std::fputs(text.toLocal8Bit().constData(), stream_);
    std::fflush(stream_);
    barShown_ = true;
}

}  // namespace marquetta
