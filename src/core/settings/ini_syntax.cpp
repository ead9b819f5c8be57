/*
 * Parses settings bytes into a line table with per-section key indexes, and rebuilds those bytes
 * with writes applied. Document's constructor splits the bytes into lines and keeps the first
 * section of each folded name, together with each of its entries' name hash and line. Lookups fold
 * the requested name the same way, find the section through a map and the key by its hash, then
 * confirm by re-parsing the line. WithWrites produces new bytes that copy untouched lines
 * verbatim. Value encoding and decoding, integer parsing and file loading are free functions
 * beside it.
 */
#include "core/settings/ini_syntax.h"
#include "core/native_path.h"

#include <sys/stat.h>
#include <QFile>
#include <cerrno>
#include <climits>
#include <utility>

namespace marquetta::ini {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool IsBlankByte(char c) {
    return c == ' ' || c == '\t';
}
bool IsQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool HasSurroundingQuotes(const QString& text) {
    // At least two characters are needed, so a lone quote mark is no pair, and the closing mark
    // must equal the opening one, so "a' stays whole.
    return text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front();
}

// Names match without regard to case: both sides folded the same way. Plain
// ASCII, by far the usual case, is folded without decoding.
QByteArray Folded(const char* data, qsizetype size) {
    // ASCII letters are lowered in place during the scan; the first byte of 0x80 or above drops
    // that work and folds the whole name through QString, so "Ab" gives "ab".
    QByteArray folded(data, size);
    for (char& c : folded) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return QString::fromUtf8(data, size).toCaseFolded().toUtf8();
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}
QByteArray Folded(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    return Folded(bytes.constData(), bytes.size());
}

// FNV-1a of the folded name, without a copy for plain ASCII.
quint32 FoldedHash(const char* data, qsizetype size) {
    const auto hash = [](const char* bytes, qsizetype n, bool lower) {
        // 2166136261 and 16777619 are the 32-bit FNV offset basis and prime.
        quint32 h = 2166136261u;
        for (qsizetype i = 0; i < n; ++i) {
            char c = bytes[i];
            if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        return h;
    };
    for (qsizetype i = 0; i < size; ++i) {
        // Any non-ASCII byte sends the hash over the Unicode-folded copy, so the hash agrees with
        // Folded for the same name.
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            const QByteArray folded = Folded(data, size);
            return hash(folded.constData(), folded.size(), false);
        }
    }
    return hash(data, size, true);
}

enum class LineKind { Other, Section, Entry };

// Byte ranges of one line's parts; blanks around each part are not in it.
struct ParsedLine {
    LineKind Kind = LineKind::Other;
    // Blank is kept apart from Kind because blank lines do not move a section's last content line,
    // while comments and other lines do.
    bool Blank = false;
    qsizetype NameBegin = 0;
    qsizetype NameEnd = 0;
    qsizetype ValueBegin = 0;
    qsizetype ValueEnd = 0;
};

void TrimBlanks(const char* data, qsizetype& begin, qsizetype& end) {
    while (begin < end && IsBlankByte(data[begin])) ++begin;
    while (end > begin && IsBlankByte(data[end - 1])) --end;
}

// Every character that decides a line's kind is ASCII, and UTF-8 never uses
// an ASCII byte inside another character, so the bytes are parsed directly.
ParsedLine ParseLine(const char* data, qsizetype begin, qsizetype end) {
    ParsedLine parsed;
    TrimBlanks(data, begin, end);
    parsed.Blank = begin == end;
    if (parsed.Blank || data[begin] == ';') return parsed;
    if (data[begin] == '[') {
        qsizetype close = begin + 1;
        while (close < end && data[close] != ']') ++close;
        parsed.Kind = LineKind::Section;
        parsed.NameBegin = begin + 1;
        parsed.NameEnd = close;
        TrimBlanks(data, parsed.NameBegin, parsed.NameEnd);
        return parsed;
    }
    qsizetype equals = begin;
    while (equals < end && data[equals] != '=') ++equals;
    // A line without '=' or starting with it, such as "=5", is no entry. The first '=' splits, so
    // "a=b=c" has key a and value "b=c", and "Key=" has an empty value.
    if (equals == end || equals == begin) return parsed;
    parsed.Kind = LineKind::Entry;
    parsed.NameBegin = begin;
    parsed.NameEnd = equals;
    TrimBlanks(data, parsed.NameBegin, parsed.NameEnd);
    parsed.ValueBegin = equals + 1;
    parsed.ValueEnd = end;
    TrimBlanks(data, parsed.ValueBegin, parsed.ValueEnd);
    return parsed;
}

// A name that, written, reads back as itself and changes no other line's
// meaning. Writes of other names are applied one after the other.
bool IsPlainName(const QString& name, bool section) {
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'))) return false;
    // An empty key would not parse back as an entry; an empty section name writes as "[]" and
    // reads back.
    if (name.isEmpty()) return section;
    if (IsBlank(name.front()) || IsBlank(name.back())) return false;
    // A ']' would end the section name early on reading. A key holding '=' would split elsewhere,
    // and one starting with '[' or ';' would read as a section or a comment.
    if (section) return !name.contains(QLatin1Char(']'));
    return !name.contains(QLatin1Char('=')) && name.front() != QLatin1Char('[') &&
           name.front() != QLatin1Char(';');
}

}  // namespace

FileState LoadFile(const QString& fileName, QByteArray& bytes) {
    struct stat st {};
    // stat comes first so that ENOENT marks a file as missing, and so that a directory or device
    // is refused before QFile opens it.
    if (::stat(EncodeNativePath(fileName).constData(), &st) == -1) {
        return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) return FileState::Unreadable;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return FileState::Unreadable;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? FileState::Read : FileState::Unreadable;
}

std::optional<int> ParseInteger(const QString& text) {
    auto digit = [](QChar c, int base) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    };
    // At least one digit must follow "0x"; "0x" alone falls to the decimal path and fails on the
    // x.
    if (text.size() > 2 && text[0] == QLatin1Char('0') &&
        (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        quint64 value = 0;
        for (qsizetype i = 2; i < text.size(); ++i) {
            const int d = digit(text[i], 16);
            if (d < 0) return std::nullopt;
            value = value * 16 + static_cast<quint64>(d);
            // Stopping above 32 bits keeps the sum from overflowing; the cast reads the bits as
            // two's complement, so "0xFFFFFFFF" gives -1.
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
        // The magnitude may reach 2^31 so that "-2147483648" parses; "2147483648" passes here and
        // is refused by the range test after the sign.
        if (value > qint64(1) << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

QByteArray EncodeValue(const QString& value) {
    QString text = value;
    // "\r\n" is replaced before lone breaks, so a Windows line break becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Quotes are added only where reading would lose something: " x" would lose its blank and 'a'
    // its marks, so both are wrapped in double quotes and reading removes just that pair.
    const bool quote = !text.isEmpty() && (IsBlank(text.front()) || IsBlank(text.back()) ||
                                           HasSurroundingQuotes(text));
    if (quote) text = QLatin1Char('"') + text + QLatin1Char('"');
    return text.toUtf8();
}

QString DecodeValue(QString value) {
    // Only one pair is removed, so a stored ""x"" reads as "x".
    if (HasSurroundingQuotes(value)) value = value.mid(1, value.size() - 2);
    if (value.size() > kMaxStringLength) {
        // Never keep half of a surrogate pair.
        qsizetype keep = kMaxStringLength;
        // A cut that would keep a high surrogate as the last unit moves one unit earlier.
        if (value[keep - 1].isHighSurrogate()) --keep;
        value.truncate(keep);
    }
    return value;
}

Document::Document(QByteArray bytes) : bytes_(std::move(bytes)) {
    const char* data = bytes_.constData();
    const qsizetype size = bytes_.size();
    // A UTF-8 byte-order mark is skipped for parsing and copied back unchanged by WithPlainWrites.
    start_ = bytes_.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // Only the first section of a name counts, up to the next section line.
    std::optional<std::size_t> current;
    for (qsizetype pos = start_; pos < size;) {
        qsizetype end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
        qsizetype next = end;
        if (next < size) {
            // "\r\n" counts as one line end; the first line end seen sets the style for added
            // lines, and a file without any gets "\n".
            next += (data[next] == '\r' && next + 1 < size && data[next + 1] == '\n') ? 2 : 1;
            if (lineEnd_.isEmpty()) lineEnd_ = bytes_.mid(end, next - end);
        }
        const std::size_t index = lines_.size();
        lines_.push_back({pos, end, next});
        pos = next;

        const ParsedLine parsed = ParseLine(data, lines_.back().begin, end);
        if (parsed.Kind == LineKind::Section) {
            // Every section line ends the current section, a repeated name too, so keys under a
            // second [Options] are never read or written.
            current.reset();
            const QByteArray name =
                Folded(data + parsed.NameBegin, parsed.NameEnd - parsed.NameBegin);
            if (!sectionIndex_.contains(name)) {
                current = sections_.size();
                sectionIndex_.insert(name, sections_.size());
                sections_.push_back({index, {}});
            }
            continue;
        }
        // Lines before the first section, and lines under a repeated section name, are skipped.
        if (!current) continue;
        Section& section = sections_[*current];
        // Every non-blank line, comments included, moves LastContentLine, so added keys go after
        // it and before any blank lines that follow.
        if (!parsed.Blank) section.LastContentLine = index;
        if (parsed.Kind == LineKind::Entry) {
            // Entries keep file order, so FindKey meets the first line of a repeated key first;
            // later duplicates are never found.
            section.Entries.push_back(
                {FoldedHash(data + parsed.NameBegin, parsed.NameEnd - parsed.NameBegin), index});
        }
    }
    if (lineEnd_.isEmpty()) lineEnd_ = QByteArrayLiteral("\n");
}

const Document::Section* Document::FindSection(const QString& name) const {
    const auto found = sectionIndex_.constFind(Folded(name));
    return found == sectionIndex_.cend() ? nullptr : &sections_[*found];
}

QByteArray Document::FoldedName(std::size_t line) const {
    const ParsedLine parsed = ParseLine(bytes_.constData(), lines_[line].begin, lines_[line].end);
    return Folded(bytes_.constData() + parsed.NameBegin, parsed.NameEnd - parsed.NameBegin);
}

std::optional<std::size_t> Document::FindKey(const Section& section, const QString& key) const {
    const QByteArray folded = Folded(key);
    const quint32 hash = FoldedHash(folded.constData(), folded.size());
    for (const Entry& entry : section.Entries) {
        // The hash only filters; a match is confirmed by re-parsing the line and comparing folded
        // names.
        if (entry.NameHash == hash && FoldedName(entry.Line) == folded) return entry.Line;
    }
    return std::nullopt;
}

std::optional<QString> Document::RawValue(const QString& section, const QString& key) const {
    const Section* found = FindSection(section);
    if (!found) return std::nullopt;
    const std::optional<std::size_t> line = FindKey(*found, key);
    if (!line) return std::nullopt;
    const ParsedLine parsed = ParseLine(bytes_.constData(), lines_[*line].begin, lines_[*line].end);
    return QString::fromUtf8(bytes_.constData() + parsed.ValueBegin,
                             parsed.ValueEnd - parsed.ValueBegin);
}

bool Document::EndsWithoutLineEnd() const {
    return !lines_.empty() && lines_.back().next == lines_.back().end;
}

QByteArray Document::WithWrites(const std::vector<KeyWrite>& writes) const {
    for (const KeyWrite& write : writes) {
        // One write with a name that is not plain sends every write through the slower one-by-one
        // path.
        if (IsPlainName(write.Section, true) && IsPlainName(write.Key, false)) continue;
        // A written line that reads as something else changes where later
        // writes go: one after the other, as written.
        QByteArray bytes = bytes_;
        // Each write re-parses the bytes the previous one produced, so a written line that reads
        // as a section moves where later writes land.
        for (const KeyWrite& each : writes)
            bytes = Document(std::move(bytes)).WithPlainWrites({each});
        return bytes;
    }
    return WithPlainWrites(writes);
}

// Applied one after the other, the writes of a section that lacks the key
// land one after the other after its last non-blank line, and new sections
// one after the other at the end; a later write of a key changes the value
// where the first one put it. So the result is built in one pass.
QByteArray Document::WithPlainWrites(const std::vector<KeyWrite>& writes) const {
    struct NewKeys {
        std::vector<std::pair<QString, QByteArray>> Entries;  // key as first written, value
        QHash<QByteArray, std::size_t> Index;
    };
    QHash<std::size_t, QByteArray> replaced;  // line to its new value
    std::vector<NewKeys> addedToSection(sections_.size());
    std::vector<std::pair<QString, NewKeys>> newSections;
    QHash<QByteArray, std::size_t> newSectionIndex;

    for (const KeyWrite& write : writes) {
        const QByteArray key = Folded(write.Key);
        NewKeys* added = nullptr;
        if (const Section* section = FindSection(write.Section)) {
            if (const std::optional<std::size_t> line = FindKey(*section, write.Key)) {
                replaced.insert(*line, write.Value);
                continue;
            }
            // The section's index comes from its address within sections_.
            added = &addedToSection[static_cast<std::size_t>(section - sections_.data())];
        } else {
            const QByteArray name = Folded(write.Section);
            auto found = newSectionIndex.constFind(name);
            if (found == newSectionIndex.cend()) {
                found = newSectionIndex.insert(name, newSections.size());
                newSections.push_back({write.Section, {}});
            }
            added = &newSections[*found].second;
        }
        // A key written twice keeps its first spelling and place but takes the last value, as
        // sequential writes would.
        if (const auto entry = added->Index.constFind(key); entry != added->Index.cend()) {
            added->Entries[*entry].second = write.Value;
        } else {
            added->Index.insert(key, added->Entries.size());
            added->Entries.push_back({write.Key, write.Value});
        }
    }

    // Indexed by line: the new keys that follow it. Each section has its own last content line, so
    // no slot is shared.
    std::vector<const NewKeys*> insertAfter(lines_.size(), nullptr);
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (!addedToSection[i].Entries.empty()) {
            insertAfter[sections_[i].LastContentLine] = &addedToSection[i];
        }
    }
    const auto appendEntries = [this](QByteArray& out, const NewKeys& keys) {
        for (const auto& [key, value] : keys.Entries) out += key.toUtf8() + '=' + value + lineEnd_;
    };

    const char* data = bytes_.constData();
    QByteArray out;
    out.reserve(bytes_.size() + 64 * static_cast<qsizetype>(writes.size()));
    out.append(data, start_);
    bool endsWithoutLineEnd = EndsWithoutLineEnd();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (const auto value = replaced.constFind(i); value != replaced.cend()) {
            // Only the value changes: the key as written, the "=" and the
            // blanks after it stay.
            qsizetype start = bytes_.indexOf('=', line.begin) + 1;
            while (start < line.end && IsBlankByte(data[start])) ++start;
            out.append(data + line.begin, start - line.begin);
            out += *value;
            out.append(data + line.end, line.next - line.end);
        } else {
            out.append(data + line.begin, line.next - line.begin);
        }
        if (insertAfter[i]) {
            // A last line without a line end gets one first, so the first added key does not join
            // that line.
            if (line.next == line.end) {
                out += lineEnd_;
                endsWithoutLineEnd = false;
            }
            appendEntries(out, *insertAfter[i]);
        }
    }
    for (const auto& [name, keys] : newSections) {
        // New sections follow everything else, named as first written; a line end goes first only
        // when the file ended without one.
        if (endsWithoutLineEnd) out += lineEnd_;
        endsWithoutLineEnd = false;
        out += '[' + name.toUtf8() + ']' + lineEnd_;
        appendEntries(out, keys);
    }
    return out;
}

}  // namespace marquetta::ini
