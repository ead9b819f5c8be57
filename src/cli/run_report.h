#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <mutex>

#include "core/errors.h"

namespace marquetta {

// The record of a run as JSON Lines: one object per source as it finishes,
// then one summary object. Each line is flushed when written, so a run that
// is killed keeps the lines of the files it finished. Safe to call from
// several threads.
class RunReport {
  public:
    enum class Status { Written, Skipped, Failed };

    // Takes over `stream` (closed at the end); null writes nothing.
    explicit RunReport(std::FILE* stream, QString shard);
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // A failed source's line also says the failure's `kind`: "picture" or
    // "transient".
    void File(const QString& source, const QStringList& written, Status status,
              const QString& message, qint64 milliseconds, FailureKind kind = FailureKind::Picture);
    // `transient` of the `failed` sources failed for a transient cause.
    void Summary(int written, int skipped, int failed, int notProcessed, qint64 milliseconds,
                 int transient);

    // A JSON string literal of `text`, quotes included.
    static QByteArray JsonString(const QString& text);
    // The members that name a file: "path" as text, and for a name that is
    // not UTF-8 the readable form (each such byte as \xHH) plus "path_hex",
    // the exact bytes in hexadecimal.
    static QByteArray JsonPathMembers(const QString& path);

  private:
    void Line(const QByteArray& object);

    std::FILE* stream_;
    QString shard_;
    std::mutex mutex_;
};

}  // namespace marquetta
