#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <mutex>

namespace marquetta {

// Progress of a run on a stream (standard error): one line per file, or a bar
// redrawn in place when the stream is a terminal; quiet, neither. Failures
// and notes are always whole lines. Safe to call from several threads.
class Progress {
  public:
    enum class Mode { Normal, Quiet };

    Progress(std::FILE* stream, int total, Mode mode = Mode::Normal);

    void Note(const QString& line);
    void Written(const QString& source, const QStringList& files);
    void Failed(const QString& source, const QString& cause);
    // A source left alone on purpose; it counts as done.
    void Skipped(const QString& source, const QString& reason);
    // Ends the bar, if any, so that the summary starts on a line of its own.
    void Finish();

  private:
    void Line(const QString& text);
    void DrawBar();

    std::FILE* stream_;
    const int total_;
    const bool quiet_;
    const bool bar_;
    std::mutex mutex_;
    int done_ = 0;
    int failed_ = 0;
    bool barShown_ = false;
};

}  // namespace marquetta
