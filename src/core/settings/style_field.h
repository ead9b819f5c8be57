#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace marquetta {

// How the command line sets a field.
enum class OptionForm {
    Value,   // --name VALUE: a number, a colour or a text
    Choice,  // --name ON|OFF: a switch set by one of two words
    Switch,  // --name turns it on, --no-name off
    Flag,    // --name turns it on; only the settings file turns it off
    PointX,  // --name X,Y sets this field and the next, which is PointY
    PointY,
};

struct FieldOption {
    std::string_view Name = {};  // "--tile-gap"
    OptionForm Form = OptionForm::Value;
    std::string_view ValueName = {};  // "PERCENT", "X,Y", "#AARRGGBB"; a Choice shows its words
    std::string_view OnWord = {};     // a Choice's word for on ("text", "on") and for off
    std::string_view OffWord = {};
    // What --help says of it; the range and the default follow from the field.
    std::string_view Help = {};
};

// A text field's constants are Latin-1 texts; every other field's are of its
// own type (an enumeration's are its values).
template <class T>
using FieldConstant = std::conditional_t<std::is_same_v<T, QString>, std::string_view, T>;

// One description of one style field: everything the settings file, the
// command line and its help, the style hash and the window's control know of
// it. The field's type is its kind: bool a switch, int a whole number, double
// a fraction, ARGB a colour, QString a text, an enumeration one of its Words.
template <class T>
struct StyleField {
    std::string_view Section = {};  // the settings file's section
    std::string_view Key = {};      // the settings key, also the name of the window's control
    // The field's line in the style hash. Stamp records keep the hash, so a
    // field's line never changes once released.
    std::string_view HashKey = {};
    // The line is written also while the field holds its start value. A field
    // added later leaves this off: its line then appears only once it is
    // changed, so the hashes of the styles stamped before it stay the same.
    bool HashedAtStart = false;
    FieldConstant<T> Start{};  // a new style's value, and a missing key's
    // Numbers: what the settings file, the option and the control take (a
    // value beyond is forced in, or refused by the option), and the control's
    // arrow step and decimals.
    FieldConstant<T> Minimum{};
    FieldConstant<T> Maximum{};
    FieldConstant<T> Step{};
    int Decimals = 0;
    FieldOption Option = {};
    // The control's tooltip, translated in the window; a colour's four
    // controls have one each, for the opacity, red, green and blue.
    const char* Hint = nullptr;
    std::array<const char*, 4> ChannelHints = {};
    // A number that is off at Start and has a check box of its own: the file
    // keeps the check box under SwitchKey and, also while it is off, the
    // control's value under Key; Shown is that value until one is stored.
    std::string_view SwitchKey = {};
    const char* SwitchHint = nullptr;
    FieldConstant<T> Shown{};
    // The key of the switch without which this field changes nothing; the
    // window disables the field's control while the switch is off.
    std::string_view EnabledBy = {};
    // An enumeration's words, in the order of its values: the settings file
    // and the command line write a value as its word.
    std::span<const std::string_view> Words = {};
    // A text that names a file: a line with a button that chooses the file.
    bool NamesAFile = false;

    QString KeyName() const { return Latin1(Key); }
    QString SectionName() const { return Latin1(Section); }
    QString OptionName() const { return Latin1(Option.Name); }
    static QString Latin1(std::string_view text) {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
};

// The field's start value as the field holds it.
template <class T>
T StartValue(const StyleField<T>& field) {
    if constexpr (std::is_same_v<T, QString>) {
        return StyleField<T>::Latin1(field.Start);
    } else {
        return field.Start;
    }
}

// An enumeration's value as its word, and the value of a word (of any case);
// nothing for a word the field does not know.
template <class E>
requires std::is_enum_v<E> QString WordOf(const StyleField<E>& field, E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < field.Words.size() ? StyleField<E>::Latin1(field.Words[index]) : QString();
}
template <class E>
requires std::is_enum_v<E> std::optional<E> ValueOfWord(const StyleField<E>& field,
                                                        const QString& word) {
    for (std::size_t i = 0; i < field.Words.size(); ++i) {
        if (word.trimmed().compare(StyleField<E>::Latin1(field.Words[i]), Qt::CaseInsensitive) == 0)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

namespace style_field_detail {

struct AnyValue {
    template <class T>
    operator T() const;
};

template <class Struct, class... Values>
constexpr bool BuiltFrom = requires {
    Struct{std::declval<Values>()...};
};

}  // namespace style_field_detail

// The number of fields of an aggregate: a struct whose fields each need a row
// of descriptions checks with it that none was left without one.
template <class Struct, class... Values>
constexpr std::size_t AggregateFieldCount() {
    using style_field_detail::AnyValue;
    if constexpr (style_field_detail::BuiltFrom<Struct, Values..., AnyValue>) {
        return AggregateFieldCount<Struct, Values..., AnyValue>();
    } else {
        return sizeof...(Values);
    }
}

}  // namespace marquetta
