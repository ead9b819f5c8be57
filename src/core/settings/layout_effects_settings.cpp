/*
 * Reads and writes the layout effects by visiting every field with a FieldReader or FieldWriter,
 * whose overloads are chosen by the field's type and use its section and key names. Reading forces
 * numbers into range and falls back to start values. A switched double field carries a kept value
 * and its own switch key, so an effect turned off keeps its last number in the file. Texts are
 * escaped to fit on one line and unescaped when read.
 */
#include "core/settings/layout_effects_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace marquetta {

namespace {

// A switched number is on while it is above its start value (off).
template <class T>
bool SwitchedOn(T value, const StyleField<T>& field) {
    // With Start 0, a value of 0 or below is off and 2.5 is on.
    return value > field.Start;
}

// A number of the file's notation, forced into the field's range, or nothing.
std::optional<double> ReadFraction(const IniContent& settings, const StyleField<double>& field) {
    bool ok = false;
    const double value =
        settings.ReadString(field.SectionName(), field.KeyName(), QString()).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return std::clamp(value, field.Minimum, field.Maximum);
}

class FieldReader {
  public:
    explicit FieldReader(const IniContent& settings) : settings_(settings) {}

    void operator()(bool& value, const StyleField<bool>& field, const auto&) const {
        value = settings_.ReadBool(field.SectionName(), field.KeyName(), field.Start);
    }
    void operator()(int& value, const StyleField<int>& field, const auto&) const {
        // Falls back to Start when the key is missing, then clamps: stored 15 with a range of 0 to
        // 10 gives 10.
        value = std::clamp(settings_.ReadInteger(field.SectionName(), field.KeyName(), field.Start),
                           field.Minimum, field.Maximum);
    }
    // The file keeps the value also while the switch is off.
    void operator()(double& value, const StyleField<double>& field, const auto&,
                    double& kept) const {
        // Without a usable number kept becomes field.Shown, not Start; a missing switch key reads
        // as off, which leaves the value at Start.
        kept = ReadFraction(settings_, field).value_or(field.Shown);
        const bool on = settings_.ReadBool(field.SectionName(),
                                           StyleField<double>::Latin1(field.SwitchKey), false);
        value = on ? kept : field.Start;
    }
    // Read as an integer, so that the file's hexadecimal notation is taken.
    void operator()(ARGB& value, const StyleField<ARGB>& field, const auto&) const {
        // In C++20 the conversions between the unsigned colour and int are modular, so all 32 bits
        // survive the round trip.
        value = static_cast<ARGB>(settings_.ReadInteger(field.SectionName(), field.KeyName(),
                                                        static_cast<int>(field.Start)));
    }
    void operator()(QString& value, const StyleField<QString>& field, const auto&) const {
        // The default text also passes through the unescape.
        value = UnescapeLineBreaks(
            settings_.ReadString(field.SectionName(), field.KeyName(), StartValue(field)));
    }
    // An enumeration is kept as its word; a word it does not know reads as
    // the start value.
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E& value, const StyleField<E>& field, const auto&) const {
        value = ValueOfWord(field,
                            settings_.ReadString(field.SectionName(), field.KeyName(), QString()))
                    .value_or(field.Start);
    }

  private:
    const IniContent& settings_;
};

class FieldWriter {
  public:
    explicit FieldWriter(IniWrites& writes) : writes_(writes) {}

    void operator()(bool value, const StyleField<bool>& field, const auto&) const {
        writes_.WriteBool(field.SectionName(), field.KeyName(), value);
    }
    void operator()(int value, const StyleField<int>& field, const auto&) const {
        writes_.WriteInteger(field.SectionName(), field.KeyName(), value);
    }
    // The switch is derived from the value itself, off at or below Start; the number written is
    // the value when on and kept when off, with up to 12 significant digits.
    void operator()(double value, const StyleField<double>& field, const auto&, double kept) const {
        const bool on = SwitchedOn(value, field);
        writes_.WriteBool(field.SectionName(), StyleField<double>::Latin1(field.SwitchKey), on);
        writes_.WriteString(field.SectionName(), field.KeyName(),
                            QString::number(on ? value : kept, 'g', 12));
    }
    // Written as #AARRGGBB would be, but in the file's hexadecimal notation.
    void operator()(ARGB value, const StyleField<ARGB>& field, const auto&) const {
        // Pads to eight lower-case hex digits: 0xFF writes "0x000000ff".
        writes_.WriteString(field.SectionName(), field.KeyName(),
                            QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')));
    }
    void operator()(const QString& value, const StyleField<QString>& field, const auto&) const {
        writes_.WriteString(field.SectionName(), field.KeyName(), EscapeLineBreaks(value));
    }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E value, const StyleField<E>& field, const auto&) const {
        writes_.WriteString(field.SectionName(), field.KeyName(), WordOf(field, value));
    }

  private:
    IniWrites& writes_;
};

}  // namespace

StoredLayoutEffects ReadLayoutEffects(const IniContent& settings) {
    StoredLayoutEffects stored;
    // Every reader overload assigns its field whether or not the key exists, so nothing of the
    // default object is left unread.
    VisitFields(stored, FieldReader(settings));
    return stored;
}

void WriteLayoutEffects(IniWrites& writes, const StoredLayoutEffects& stored) {
    VisitFields(stored, FieldWriter(writes));
}

QString EscapeLineBreaks(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Backslashes are doubled so that a backslash followed by n in the text does not read back
        // as a line break.
        if (c == QLatin1Char('\\')) {
            escaped += QLatin1String("\\\\");
        } else if (c == QLatin1Char('\r')) {
            // "\r\n" is one break; a lone "\r" is one too.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            escaped += QLatin1String("\\n");
        } else if (c == QLatin1Char('\n') || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            escaped += QLatin1String("\\n");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString UnescapeLineBreaks(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A trailing backslash, or one before any character other than n or a backslash, is copied
        // as written, so a backslash followed by t stays two characters.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == QLatin1Char('n')) {
                plain += QLatin1Char('\n');
                ++i;
                continue;
            }
            // A doubled backslash gives one backslash, and skipping past both keeps a following n
            // a plain letter.
            if (next == QLatin1Char('\\')) {
                plain += next;
                ++i;
                continue;
            }
        }
        plain += c;
    }
    return plain;
}

}  // namespace marquetta
