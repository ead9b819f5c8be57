#pragma once

#include <QString>
#include <array>
#include <span>
#include <string_view>

#include "core/settings/stored_controls.h"

namespace marquetta {

// The command-line options that set stored style values, with the controls
// each one sets: the command line takes their names, ranges and help lines
// from here, so an option accepts exactly what the window's controls hold.
enum class StyleOptionId { Text, Size, Border, BorderColor, FillColor, Angle, Offset };

struct StyleOption {
    enum class Value {
        Text,         // the edit field's text
        WholeNumber,  // one spin edit's value
        Colour,       // #AARRGGBB over the opacity, red, green and blue spin edits
        Point,        // X,Y over two spin edits
    };
    StyleOptionId Id;
    std::string_view Name;
    std::string_view ValueName;
    std::string_view Help;
    Value ValueKind;
    std::span<const Stored> Controls;
    // A range of the option's own where it is narrower than its control's:
    // the window's rotation field holds any number but turns one beyond a full
    // turn back to 0.
    bool OwnRange = false;
    int Minimum = 0;
    int Maximum = 0;
};

namespace style_option_detail {

inline constexpr Stored kText[] = {Stored::EdtString};
inline constexpr Stored kSize[] = {Stored::UDFontSize};
inline constexpr Stored kBorder[] = {Stored::UDBorderSize};
inline constexpr Stored kBorderColor[] = {Stored::UDBorderAlpha, Stored::UDBorderRed,
                                          Stored::UDBorderGreen, Stored::UDBorderBlue};
inline constexpr Stored kFillColor[] = {Stored::UDInnerAlpha, Stored::UDInnerRed,
                                        Stored::UDInnerGreen, Stored::UDInnerBlue};
inline constexpr Stored kAngle[] = {Stored::SpinEdit6};
inline constexpr Stored kOffset[] = {Stored::SpinEdit1, Stored::SpinEdit5};

using V = StyleOption::Value;
inline constexpr std::array kOptions{
    StyleOption{StyleOptionId::Text, "--text", "TEXT", "watermark text", V::Text, kText},
    StyleOption{StyleOptionId::Size, "--size", "PIXELS", "font size", V::WholeNumber, kSize},
    StyleOption{StyleOptionId::Border, "--border", "PIXELS", "outline width", V::WholeNumber,
                kBorder},
    StyleOption{StyleOptionId::BorderColor, "--border-color", "#AARRGGBB",
                "outline colour with opacity", V::Colour, kBorderColor},
    StyleOption{StyleOptionId::FillColor, "--fill-color", "#AARRGGBB", "fill colour with opacity",
                V::Colour, kFillColor},
    StyleOption{StyleOptionId::Angle, "--angle", "DEGREES", "rotation about the top-left corner",
                V::WholeNumber, kAngle, true, -kFullTurn, kFullTurn},
    StyleOption{StyleOptionId::Offset, "--offset", "X,Y", "moves the text by X and Y pixels",
                V::Point, kOffset},
};

constexpr bool OptionsAreSound() {
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const StyleOption& option = kOptions[i];
        if (static_cast<std::size_t>(option.Id) != i) return false;
        std::size_t wanted = 1;
        if (option.ValueKind == V::Colour) wanted = 4;
        if (option.ValueKind == V::Point) wanted = 2;
        if (option.Controls.size() != wanted) return false;
        // A whole number is checked against a range: an unbounded spin edit
        // needs one of the option's own.
        if (option.ValueKind == V::WholeNumber && !option.OwnRange &&
            StoredControlOf(option.Controls.front()).Unbounded())
            return false;
        for (const Stored id : option.Controls) {
            const StoredControl& control = StoredControlOf(id);
            const bool text = option.ValueKind == V::Text;
            if ((control.ControlKind == StoredControl::Kind::EditField) != text) return false;
            if (text) continue;
            if (control.ControlKind != StoredControl::Kind::SpinEdit) return false;
            // A colour's bytes are exactly what its spin edits hold.
            if (option.ValueKind == V::Colour && (control.Minimum != 0 || control.Maximum != 255))
                return false;
        }
    }
    return true;
}
static_assert(OptionsAreSound(), "each option sets spin edits (or the edit field) that fit it");

}  // namespace style_option_detail

inline constexpr std::span<const StyleOption> StyleOptions() {
    return style_option_detail::kOptions;
}

inline constexpr const StyleOption& StyleOptionOf(StyleOptionId id) {
    return style_option_detail::kOptions[static_cast<std::size_t>(id)];
}

// The whole numbers a WholeNumber option accepts: its own range, or else its
// spin edit's. Both bounds 0: no limit.
struct OptionRange {
    int Minimum;
    int Maximum;
};
constexpr OptionRange RangeOf(const StyleOption& option) {
    if (option.OwnRange) return {option.Minimum, option.Maximum};
    const StoredControl& control = StoredControlOf(option.Controls.front());
    return {control.Minimum, control.Maximum};
}

// The option's line in --help: name, value and what it sets, with its range.
QString StyleOptionHelpLine(const StyleOption& option);

// An option's entry in --help: `head` ("  --name VALUE") and `text`, which
// starts in the help's description column (or two spaces after a longer
// head) and wraps into that column before the help's last column.
QString HelpEntry(const QString& head, const QString& text);

}  // namespace marquetta
