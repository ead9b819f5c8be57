#include "core/settings/ini_file.h"

#include <sys/stat.h>
#include <QFile>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/image/safe_replace.h"

namespace marquetta {

namespace {

// The longest text a read returns, as the profile functions' 2048-character
// buffer with its terminator allows.
constexpr qsizetype kMaxStringLength = 2047;

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool isBlankByte(char c) {
    return c == ' ' || c == '\t';
}
bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

bool hasSurroundingQuotes(const QString& text) {
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

enum class FileState { Missing, Read, Unreadable };

// The file's bytes. Only a regular file is opened: a named pipe or a device
// under the settings name would block or never end.
FileState loadFile(const QString& fileName, QByteArray& bytes) {
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == -1) {
        return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) return FileState::Unreadable;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return FileState::Unreadable;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? FileState::Read : FileState::Unreadable;
}

// One line of the file, as byte offsets: [begin, end) is its text, [end,
// next) its line end ("\r\n", "\n", "\r" or nothing on a last line).
struct Line {
    qsizetype begin;
    qsizetype end;
    qsizetype next;
};

enum class LineKind { Other, Section, Entry };

struct Parsed {
    LineKind kind = LineKind::Other;
    QString name;   // section or key name, blanks trimmed
    QString value;  // entry only: blanks trimmed, quotes kept
};

Parsed parseLine(const QByteArray& bytes, const Line& line) {
    const QString text =
        trimBlanks(QString::fromUtf8(bytes.constData() + line.begin, line.end - line.begin));
    Parsed parsed;
    if (text.startsWith(QLatin1Char('['))) {
        qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0) close = text.size();
        parsed.kind = LineKind::Section;
        parsed.name = trimBlanks(text.mid(1, close - 1));
        return parsed;
    }
    if (text.startsWith(QLatin1Char(';'))) return parsed;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0) return parsed;
    parsed.kind = LineKind::Entry;
    parsed.name = trimBlanks(text.left(equals));
    parsed.value = trimBlanks(text.mid(equals + 1));
    return parsed;
}

// The file split into lines, and where a section and a key lie in it.
class Document {
  public:
    explicit Document(QByteArray bytes) : bytes_(std::move(bytes)) {
        qsizetype pos = bytes_.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
        const qsizetype size = bytes_.size();
        while (pos < size) {
            qsizetype end = pos;
            while (end < size && bytes_[end] != '\n' && bytes_[end] != '\r') ++end;
            qsizetype next = end;
            if (next < size) {
                next +=
                    (bytes_[next] == '\r' && next + 1 < size && bytes_[next + 1] == '\n') ? 2 : 1;
                if (lineEnd_.isEmpty()) lineEnd_ = bytes_.mid(end, next - end);
            }
            lines_.push_back({pos, end, next});
            pos = next;
        }
        if (lineEnd_.isEmpty()) lineEnd_ = QByteArrayLiteral("\n");
    }

    struct Match {
        bool sectionFound = false;
        std::size_t lastContentLine = 0;  // last non-blank line of the section
        std::optional<std::size_t> keyLine;
        QString value;
    };

    // The first section named `section`, and in it the first entry `key`.
    Match find(const QString& section, const QString& key) const {
        Match match;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const Parsed parsed = parseLine(bytes_, lines_[i]);
            if (parsed.kind == LineKind::Section) {
                if (match.sectionFound) break;
                if (sameName(parsed.name, section)) {
                    match.sectionFound = true;
                    match.lastContentLine = i;
                }
                continue;
            }
            if (!match.sectionFound) continue;
            if (!isBlankLine(i)) match.lastContentLine = i;
            if (parsed.kind == LineKind::Entry && !match.keyLine && sameName(parsed.name, key)) {
                match.keyLine = i;
                match.value = parsed.value;
            }
        }
        return match;
    }

    // The file with `key` set to the already encoded `value`.
    QByteArray withValue(const QString& section, const QString& key,
                         const QByteArray& value) const {
        const Match match = find(section, key);
        const QByteArray entry = key.toUtf8() + '=' + value;
        QByteArray result = bytes_;
        if (match.keyLine) {
            // Only the value changes: the key as written, the "=" and the
            // blanks after it stay.
            const Line& line = lines_[*match.keyLine];
            qsizetype start = bytes_.indexOf('=', line.begin) + 1;
            while (start < line.end && isBlankByte(bytes_[start])) ++start;
            result.replace(start, line.end - start, value);
        } else if (match.sectionFound) {
            const Line& line = lines_[match.lastContentLine];
            if (line.next == line.end) {
                result.insert(line.next, lineEnd_ + entry + lineEnd_);
            } else {
                result.insert(line.next, entry + lineEnd_);
            }
        } else {
            if (!lines_.empty() && lines_.back().next == lines_.back().end) result += lineEnd_;
            result += '[' + section.toUtf8() + ']' + lineEnd_ + entry + lineEnd_;
        }
        return result;
    }

  private:
    bool isBlankLine(std::size_t i) const {
        for (qsizetype p = lines_[i].begin; p < lines_[i].end; ++p) {
            if (!isBlankByte(bytes_[p])) return false;
        }
        return true;
    }

    QByteArray bytes_;
    std::vector<Line> lines_;
    QByteArray lineEnd_;
};

// The value as a read gives it, or nothing when the file, the section or the
// key is missing or the file cannot be read.
std::optional<QString> readValue(const QString& fileName, const QString& section,
                                 const QString& key) {
    QByteArray bytes;
    if (loadFile(fileName, bytes) != FileState::Read) return std::nullopt;
    const Document::Match match = Document(std::move(bytes)).find(section, key);
    if (!match.keyLine) return std::nullopt;
    QString value = match.value;
    if (hasSurroundingQuotes(value)) value = value.mid(1, value.size() - 2);
    if (value.size() > kMaxStringLength) {
        // Never keep half of a surrogate pair.
        qsizetype keep = kMaxStringLength;
        if (value[keep - 1].isHighSurrogate()) --keep;
        value.truncate(keep);
    }
    return value;
}

std::optional<int> parseInteger(const QString& text) {
    auto digit = [](QChar c, int base) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    };
    if (text.size() > 2 && text[0] == QLatin1Char('0') &&
        (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        quint64 value = 0;
        for (qsizetype i = 2; i < text.size(); ++i) {
            const int d = digit(text[i], 16);
            if (d < 0) return std::nullopt;
            value = value * 16 + static_cast<quint64>(d);
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        return static_cast<int>(static_cast<quint32>(value));
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = digit(text[i], 10);
        if (d < 0) return std::nullopt;
        value = value * 10 + d;
        if (value > qint64(1) << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// The text as it goes after "=": on one line, and inside quote marks when
// reading would otherwise take blanks or a pair of quotes away.
QByteArray encodeValue(const QString& value) {
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool quote = !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()) ||
                                           hasSurroundingQuotes(text));
    if (quote) text = QLatin1Char('"') + text + QLatin1Char('"');
    return text.toUtf8();
}

}  // namespace

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

const QString& IniFile::FileName() const {
    return fileName_;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const std::optional<QString> value = readValue(fileName_, section, key);
    if (!value) return defaultValue;
    return parseInteger(*value).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return readValue(fileName_, section, key).has_value();
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    return readValue(fileName_, section, key).value_or(defaultValue);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const auto failure = [this](const QString& cause) {
        return UserError(QStringLiteral("Unable to write to ") + fileName_, cause);
    };
    QByteArray bytes;
    // A file that exists but cannot be read is not overwritten: its content
    // would be lost.
    if (loadFile(fileName_, bytes) == FileState::Unreadable) {
        throw failure(QStringLiteral("The file cannot be read"));
    }
    const QByteArray updated =
        Document(std::move(bytes)).withValue(section, key, encodeValue(value));
    SafeReplace replace(QFile::encodeName(fileName_).toStdString());
    if (!replace.open() ||
        !replace.write(updated.constData(), static_cast<std::size_t>(updated.size())) ||
        !replace.commit()) {
        throw failure(QString::fromStdString(replace.error()));
    }
}

}  // namespace marquetta
