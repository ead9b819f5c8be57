/*
 * Writes the run record as JSON Lines. File and Summary each build one object by concatenating
 * members escaped by JsonString, then pass it to Line. Line writes the object, a newline and a
 * flush under the mutex, so objects from different threads never interleave. A null stream makes
 * both calls do nothing, and the destructor closes a non-null stream. Every object carries the
 * shard text given at construction.
 */
#include "cli/run_report.h"

#include "core/native_path.h"

namespace marquetta {

namespace {

// The return after the switch covers a value outside the enum, and reports it as failed.
const char* StatusName(RunReport::Status status) {
    switch (status) {
        case RunReport::Status::Written:
            return "written";
        case RunReport::Status::Skipped:
            return "skipped";
        case RunReport::Status::Failed:
            return "failed";
    }
    return "failed";
}

const char* FailureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::Picture:
            return "picture";
        case FailureKind::Transient:
            return "transient";
    }
    return "picture";
}

}  // namespace

RunReport::RunReport(std::FILE* stream, QString shard)
    : stream_(stream), shard_(std::move(shard)) {}

RunReport::~RunReport() {
    if (stream_ != nullptr) std::fclose(stream_);
}

// Escapes byte by byte over the UTF-8 form. Bytes of 0x80 and above pass unchanged, so multibyte
// characters stay valid UTF-8.
QByteArray RunReport::JsonString(const QString& text) {
    QByteArray json("\"");
    for (const char byte : text.toUtf8()) {
        const auto unit = static_cast<unsigned char>(byte);
        switch (unit) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (unit < 0x20) {
                    json += QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0')).toLatin1();
                } else {
                    json += byte;
                }
        }
    }
    return json + '"';
}

QByteArray RunReport::JsonPathMembers(const QString& path) {
    QByteArray members = "\"path\":" + JsonString(DisplayPath(path));
    // The display text alone cannot give back bytes that are not UTF-8, so only such names also
    // get their exact bytes in hex.
    if (HasRawBytes(path)) {
        members += ",\"path_hex\":\"" + EncodeNativePath(path).toHex() + '"';
    }
    return members;
}

void RunReport::File(const QString& source, const QStringList& written, Status status,
                     const QString& message, qint64 milliseconds, FailureKind kind) {
    if (stream_ == nullptr) return;
    QByteArray results;
    for (const QString& file : written) {
        if (!results.isEmpty()) results += ',';
        results += JsonString(DisplayPath(file));
    }
    // Written files are listed by display name only, without hex. The "failure" member appears
    // only for Failed, so `kind` is ignored for the other statuses.
    Line('{' + JsonPathMembers(source) + ",\"results\":[" + results + "],\"status\":\"" +
         StatusName(status) + "\",\"message\":" + JsonString(message) +
         ",\"ms\":" + QByteArray::number(milliseconds) + ",\"shard\":" + JsonString(shard_) +
         (status == Status::Failed ? QByteArray(",\"failure\":\"") + FailureKindName(kind) + '"'
                                   : QByteArray()) +
         '}');
}

void RunReport::Summary(int written, int skipped, int failed, int notProcessed, qint64 milliseconds,
                        int transient) {
    if (stream_ == nullptr) return;
    Line("{\"summary\":true,\"written\":" + QByteArray::number(written) + ",\"skipped\":" +
         QByteArray::number(skipped) + ",\"failed\":" + QByteArray::number(failed) +
         ",\"not_processed\":" + QByteArray::number(notProcessed) +
         ",\"ms\":" + QByteArray::number(milliseconds) + ",\"shard\":" + JsonString(shard_) +
         ",\"transient\":" + QByteArray::number(transient) + '}');
}

void RunReport::Line(const QByteArray& object) {
    const std::lock_guard lock(mutex_);
    std::fwrite(object.constData(), 1, static_cast<size_t>(object.size()), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

}  // namespace marquetta
