#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace marquetta::ini {

// The longest text a read returns, as the profile functions' 2048-character
// buffer with its terminator allows.
inline constexpr qsizetype kMaxStringLength = 2047;

enum class FileState { Missing, Read, Unreadable };

// The file's bytes. Only a regular file is opened: a named pipe or a device
// under the settings name would block or never end.
FileState LoadFile(const QString& fileName, QByteArray& bytes);

// Decimal, or hexadecimal after "0x"/"0X" (32 bits, two's complement).
std::optional<int> ParseInteger(const QString& text);

// The text as it goes after "=": on one line, and inside quote marks when
// reading would otherwise take blanks or a pair of quotes away.
QByteArray EncodeValue(const QString& value);

// A value as written after "=" (blanks already trimmed) as a read gives it:
// one pair of surrounding quotes removed, at most kMaxStringLength characters.
QString DecodeValue(QString value);

// One write of a key: the value already encoded.
struct KeyWrite {
    QString Section;
    QString Key;
    QByteArray Value;
};

// The file split into lines once, with an index of the first section of each
// name and of the first key of each name in it, so that any number of reads
// and writes costs one pass over the file.
class Document {
  public:
    explicit Document(QByteArray bytes);

    // The value of the first entry `key` of the first section `section`, as
    // written after "=" with blanks trimmed; nothing when either is missing.
    std::optional<QString> RawValue(const QString& section, const QString& key) const;

    // The file after the writes, in order: exactly the bytes that applying
    // them one after the other, each to the result of the one before, gives.
    // One write replaces the first key's value in place (the key as written,
    // the "=" and the blanks after it stay), or adds "key=value" after the
    // last non-blank line of the first section of its name, or adds the
    // section at the end of the file.
    QByteArray WithWrites(const std::vector<KeyWrite>& writes) const;

  private:
    // [begin, end) is a line's text, [end, next) its line end ("\r\n", "\n",
    // "\r" or nothing on a last line).
    struct Line {
        qsizetype begin;
        qsizetype end;
        qsizetype next;
    };
    // An entry line and the hash of its folded name: a file of a million
    // lines is indexed without a memory block per key.
    struct Entry {
        quint32 NameHash;
        std::size_t Line;
    };
    struct Section {
        std::size_t LastContentLine;  // the last non-blank line, the header at least
        std::vector<Entry> Entries;   // in file order
    };

    const Section* FindSection(const QString& name) const;
    std::optional<std::size_t> FindKey(const Section& section, const QString& key) const;
    QByteArray FoldedName(std::size_t line) const;
    QByteArray WithPlainWrites(const std::vector<KeyWrite>& writes) const;
    bool EndsWithoutLineEnd() const;

    QByteArray bytes_;
    qsizetype start_ = 0;  // after a byte-order mark
    std::vector<Line> lines_;
    QByteArray lineEnd_;
    std::vector<Section> sections_;
    QHash<QByteArray, std::size_t> sectionIndex_;  // folded name to its first section
};

}  // namespace marquetta::ini
