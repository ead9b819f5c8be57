#pragma once

#include <QString>

namespace marquetta {

// A settings file of "[section]" lines and "key=value" lines, read and written
// with the rules of Windows profile files, so that a file edited by hand or
// damaged still gives sensible values.
//
// Nothing is cached: every read looks at the file as it is on disk now, and
// every write rewrites the file at once, changing only the one line it is
// about (or adding the line, and the section when missing). Other sections,
// keys, comments, blank lines, the line-end style and a byte-order mark are
// kept byte for byte. Section and key names match without regard to case;
// only the first section of a name and the first key of a name count.
//
// Values are UTF-8. Blanks (spaces and tabs) around a value are not part of
// it, and one pair of surrounding quote marks (" or ') is removed on reading;
// a text that would lose something to either rule is written inside double
// quote marks, every other text unchanged.
class IniFile {
  public:
    // Opening neither reads nor creates the file.
    explicit IniFile(QString fileName);

    const QString& FileName() const;

    // Decimal, or hexadecimal when longer than two characters and starting
    // "0x"/"0X" (up to 32 bits, taken as two's complement). Missing, empty or
    // not an integer: the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer; true for every integer but 0.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // True when the section holds the key, whatever its value.
    bool ValueExists(const QString& section, const QString& key) const;
    // At most the first 2047 characters of the value.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // Each write throws UserError("Unable to write to <file name>") when the
    // file cannot be written; the file is then as it was.
    void WriteInteger(const QString& section, const QString& key, int value);
    // "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);
    // A line break cannot live in a one-line value: each becomes a space.
    void WriteString(const QString& section, const QString& key, const QString& value);

  private:
    QString fileName_;
};

}  // namespace marquetta
