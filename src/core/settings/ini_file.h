#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/errors.h"

namespace marquetta {

namespace ini {
class Document;
struct KeyWrite;
}  // namespace ini

// Settings files of "[section]" lines and "key=value" lines, read and written
// with the rules of Windows profile files, so that a file edited by hand or
// damaged still gives sensible values.
//
// A write changes only the one line it is about (or adds the line, and the
// section when missing). Other sections, keys, comments, blank lines, the
// line-end style and a byte-order mark are kept byte for byte. Section and
// key names match without regard to case; only the first section of a name
// and the first key of a name count.
//
// Values are UTF-8. Blanks (spaces and tabs) around a value are not part of
// it, and one pair of surrounding quote marks (" or ') is removed on reading;
// a text that would lose something to either rule is written inside double
// quote marks, every other text unchanged.

// The content of a settings file, read once; every read answers from memory.
class IniContent {
  public:
    // An empty file.
    IniContent();
    explicit IniContent(QByteArray bytes);
    // Reads the file now. A missing file, and one that cannot be read (or is
    // no regular file), reads as empty.
    static IniContent FromFile(const QString& fileName);

    // Decimal, or hexadecimal when longer than two characters and starting
    // "0x"/"0X" (up to 32 bits, taken as two's complement). Missing, empty or
    // not an integer: the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer; true for every integer but 0.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // True when the section holds the key, whatever its value.
    bool ValueExists(const QString& section, const QString& key) const;
    // At most the first MaxStringLength characters of the value.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // The longest text a read returns.
    static qsizetype MaxStringLength();

  private:
    std::shared_ptr<const ini::Document> document_;
};

// Writes collected and put into the file together, in one safe replacement:
// the file holds either all of them or none, and its bytes are exactly those
// that making the writes one by one would give.
class IniWrites {
  public:
    explicit IniWrites(QString fileName);
    ~IniWrites();

    const QString& FileName() const;

    void WriteInteger(const QString& section, const QString& key, int value);
    // "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);
    // A line break cannot live in a one-line value: each becomes a space.
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Reads the file as it is now, applies every write in order and replaces
    // the file once. The failure ("Unable to write to <file name>") when it
    // cannot; the file is then as it was. A file that exists but cannot be
    // read is not overwritten: its content would be lost.
    [[nodiscard]] std::optional<Failure> Commit() const;

  private:
    QString fileName_;
    std::vector<ini::KeyWrite> writes_;
};

// One settings file on disk. Nothing is cached: every read looks at the file
// as it is now, and every write rewrites the file at once.
class IniFile {
  public:
    // Opening neither reads nor creates the file.
    explicit IniFile(QString fileName);

    const QString& FileName() const;

    // As IniContent's reads, on the file as it is now.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // Each write replaces the file at once, as IniWrites::Commit does, and
    // fails as it does.
    [[nodiscard]] std::optional<Failure> WriteInteger(const QString& section, const QString& key,
                                                      int value);
    [[nodiscard]] std::optional<Failure> WriteBool(const QString& section, const QString& key,
                                                   bool value);
    [[nodiscard]] std::optional<Failure> WriteString(const QString& section, const QString& key,
                                                     const QString& value);

  private:
    QString fileName_;
};

}  // namespace marquetta
