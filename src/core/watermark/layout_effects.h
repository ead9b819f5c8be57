#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/gdip/gdip_types.h"
#include "core/settings/style_field.h"
#include "core/watermark/drop_shadow.h"
#include "core/watermark/logo_kinds.h"
#include "core/watermark/tiled_mark.h"

namespace marquetta {

// Layout and effects beyond the original's watermark. Every one is off by
// default, and with all of them off a render is exactly the original's, pixel
// for pixel: old settings files and callers that never set them see no change.
//
// Each field has one row in kLayoutEffectFields below, and the settings file,
// the command line, its help, the style hash and the window's page all work
// from those rows: a new effect is a field here, its row, its render and its
// control on the page.
struct LayoutEffects {
    // Font size chosen per picture so that the drawn text's width, outline
    // included, is this percentage of the picture's width (1 to 100);
    // the offsets are then read as percentages of the picture's width and
    // height. 0 is off: the style's font size and pixel offsets hold.
    double RelativeSizePercent = 0.0;
    // Turns the text about its own centre instead of about the picture's
    // top-left corner. Placed at the centre, the centre stays where the
    // unturned text's is; placed at an edge, the turned text's box keeps to
    // that edge as the unturned box did, so it stays on the picture.
    bool RotateAboutText = false;
    // The mark repeated over the whole picture in rows and columns, the pattern
    // turned by the angle about the picture's centre (RotateAboutText has no
    // say then).
    bool Tiled = false;
    int TileGapPercent = 50;  // gap between copies, percent of the mark's size
    bool TileStagger = true;  // every second row shifted by half a step
    // A blurred copy of the mark under the outline and the fill.
    bool Shadow = false;
    int ShadowOffsetX = 4;  // pixels
    int ShadowOffsetY = 4;
    int ShadowBlur = 4;  // radius in pixels
    ARGB ShadowColor = 0x80000000;
    // The text holds {file}, {exif:Artist}, ... expanded per picture before
    // the render; the render itself never expands anything.
    bool ExpandVariables = false;
    // Several lines of text that, when not empty and in use, take the place
    // of the one-line text.
    bool UseMultiLineText = false;
    QString MultiLineText;
    // A picture (PNG, SVG, ...) drawn with the text as one mark, or alone in
    // its place; no logo while the name is empty. The render draws the
    // decoded picture of RenderSettings::Logo, never the file.
    QString LogoFile;
    LogoPosition LogoAt = LogoPosition::Left;
    int LogoGap = 10;  // pixels between the logo and the text
    int LogoSize = 100;
    LogoSizeUnit LogoSizeIn = LogoSizeUnit::TextHeight;
    int LogoOpacity = 100;  // percent
};

// The relative size a settings file without one shows in its field.
inline constexpr double kShownRelativeSize = 10.0;

// What the settings file holds of the layout and effects: the effects, and
// the value a switched field's control keeps while its switch is off.
struct StoredLayoutEffects {
    LayoutEffects Effects;
    double RelativeSizeValue = kShownRelativeSize;
};

// The layout and effects given on the command line; each one given replaces
// the settings file's value.
struct LayoutEffectOverrides {
    std::optional<double> RelativeSize;
    std::optional<bool> RotateAboutText;
    std::optional<bool> Tile;
    std::optional<int> TileGap;
    std::optional<bool> TileStagger;
    std::optional<bool> Shadow;
    std::optional<QPoint> ShadowOffset;
    std::optional<int> ShadowBlur;
    std::optional<ARGB> ShadowColor;
    // Fills the text's variables per picture, whatever the settings file says.
    bool ExpandVariables = false;
    std::optional<bool> MultiLine;
    std::optional<QString> MultiLineText;
    std::optional<QString> Logo;
    std::optional<LogoPosition> LogoAt;
    std::optional<int> LogoGap;
    std::optional<int> LogoSize;
    std::optional<LogoSizeUnit> LogoSizeIn;
    std::optional<int> LogoOpacity;
};

// One row per field: the field, its description, the override the command
// line fills for it and, for a switched field, where the settings file keeps
// its control's value while off.
template <class T, class Override, class KeptPointer = std::nullptr_t>
struct LayoutEffectField {
    T LayoutEffects::*Field;
    StyleField<T> Description;
    Override LayoutEffectOverrides::*Given;
    KeptPointer KeptValue = nullptr;
};

namespace layout_effect_detail {

inline constexpr std::string_view kSection = "LayoutEffects";
inline constexpr std::string_view kLogoSection = "Logo";

}  // namespace layout_effect_detail

// The rows, in the order of the settings file's keys and the style hash's
// lines. A new field goes last and leaves HashedAtStart off, so that the
// style hashes of the styles stamped before it stay as they were.
inline constexpr std::tuple kLayoutEffectFields{
    LayoutEffectField<double, std::optional<double>, double StoredLayoutEffects::*>{
        &LayoutEffects::RelativeSizePercent,
        {.Section = layout_effect_detail::kSection,
         .Key = "RelativeSizePercent",
         .HashKey = "relative-size",
         .HashedAtStart = true,
         .Start = 0.0,
         .Minimum = 1.0,
         .Maximum = 100.0,
         .Step = 0.5,
         .Decimals = 2,
         .Option = {.Name = "--relative-size",
                    .ValueName = "PERCENT",
                    .Help = "the text, outline included, as wide as PERCENT of each picture's "
                            "width (--offset then counts in percent of the picture's width and "
                            "height)"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Width of the text in percent of the picture's width"),
         .SwitchKey = "RelativeSize",
         .SwitchHint = QT_TRANSLATE_NOOP(
             "marquetta::LayoutEffectsPage",
             "Chooses the font size for each picture so that the text, outline included, is this "
             "share of the picture's width; the X and Y offsets then count in percent of the "
             "picture."),
         .Shown = kShownRelativeSize},
        &LayoutEffectOverrides::RelativeSize,
        &StoredLayoutEffects::RelativeSizeValue},
    LayoutEffectField<bool, std::optional<bool>>{
        &LayoutEffects::RotateAboutText,
        {.Section = layout_effect_detail::kSection,
         .Key = "RotateAboutText",
         .HashKey = "rotate-about-text",
         .HashedAtStart = true,
         .Start = false,
         .Option = {.Name = "--rotate-about",
                    .Form = OptionForm::Choice,
                    .OnWord = "text",
                    .OffWord = "corner",
                    .Help = "--angle turns the text about its own centre (kept at its place's "
                            "edge) or about the picture's top-left corner"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Turns the text about its own centre, which stays where the "
                                   "unturned text would be, instead of about the picture's "
                                   "top-left corner.")},
        &LayoutEffectOverrides::RotateAboutText},
    LayoutEffectField<bool, std::optional<bool>>{
        &LayoutEffects::Tiled,
        {.Section = layout_effect_detail::kSection,
         .Key = "Tiled",
         .HashKey = "tiled",
         .HashedAtStart = true,
         .Start = false,
         .Option = {.Name = "--tile",
                    .Form = OptionForm::Switch,
                    .Help = "the mark repeated in rows over the whole picture, the pattern turned "
                            "by --angle about its centre"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Repeats the mark in rows and columns over the whole picture; "
                                   "the angle turns the whole pattern about the picture's "
                                   "centre.")},
        &LayoutEffectOverrides::Tile},
    LayoutEffectField<int, std::optional<int>>{
        &LayoutEffects::TileGapPercent,
        {.Section = layout_effect_detail::kSection,
         .Key = "TileGapPercent",
         .HashKey = "tile-gap",
         .HashedAtStart = true,
         .Start = 50,
         .Minimum = 0,
         .Maximum = kLargestTileGap,
         .Step = 1,
         .Option = {.Name = "--tile-gap",
                    .ValueName = "PERCENT",
                    .Help = "gap between copies, percent of the mark's width and height"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Space between the copies, in percent of the mark's size"),
         .EnabledBy = "Tiled"},
        &LayoutEffectOverrides::TileGap},
    LayoutEffectField<bool, std::optional<bool>>{
        &LayoutEffects::TileStagger,
        {.Section = layout_effect_detail::kSection,
         .Key = "TileStagger",
         .HashKey = "tile-stagger",
         .HashedAtStart = true,
         .Start = true,
         .Option = {.Name = "--tile-stagger",
                    .Form = OptionForm::Choice,
                    .OnWord = "on",
                    .OffWord = "off",
                    .Help = "every second row moved by half a step"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Shifts every second row by half a step, like bricks"),
         .EnabledBy = "Tiled"},
        &LayoutEffectOverrides::TileStagger},
    LayoutEffectField<bool, std::optional<bool>>{
        &LayoutEffects::Shadow,
        {.Section = layout_effect_detail::kSection,
         .Key = "Shadow",
         .HashKey = "shadow",
         .HashedAtStart = true,
         .Start = false,
         .Option = {.Name = "--shadow",
                    .Form = OptionForm::Switch,
                    .Help = "a drop shadow under the outline and the fill"},
         .Hint =
             QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                               "Draws a blurred copy of the mark under the outline and the fill")},
        &LayoutEffectOverrides::Shadow},
    LayoutEffectField<int, std::optional<QPoint>>{
        &LayoutEffects::ShadowOffsetX,
        {.Section = layout_effect_detail::kSection,
         .Key = "ShadowOffsetX",
         .HashKey = "shadow-offset-x",
         .HashedAtStart = true,
         .Start = 4,
         .Minimum = -kFurthestShadow,
         .Maximum = kFurthestShadow,
         .Step = 1,
         .Option = {.Name = "--shadow-offset",
                    .Form = OptionForm::PointX,
                    .ValueName = "X,Y",
                    .Help = "the shadow's offset in pixels"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "How far the shadow lies to the right, in pixels"),
         .EnabledBy = "Shadow"},
        &LayoutEffectOverrides::ShadowOffset},
    LayoutEffectField<int, std::optional<QPoint>>{
        &LayoutEffects::ShadowOffsetY,
        {.Section = layout_effect_detail::kSection,
         .Key = "ShadowOffsetY",
         .HashKey = "shadow-offset-y",
         .HashedAtStart = true,
         .Start = 4,
         .Minimum = -kFurthestShadow,
         .Maximum = kFurthestShadow,
         .Step = 1,
         .Option = {.Name = "--shadow-offset", .Form = OptionForm::PointY, .ValueName = "X,Y"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "How far the shadow lies below, in pixels"),
         .EnabledBy = "Shadow"},
        &LayoutEffectOverrides::ShadowOffset},
    LayoutEffectField<int, std::optional<int>>{
        &LayoutEffects::ShadowBlur,
        {.Section = layout_effect_detail::kSection,
         .Key = "ShadowBlur",
         .HashKey = "shadow-blur",
         .HashedAtStart = true,
         .Start = 4,
         .Minimum = 0,
         .Maximum = kLargestShadowBlur,
         .Step = 1,
         .Option = {.Name = "--shadow-blur", .ValueName = "PIXELS", .Help = "blur radius"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Blur radius of the shadow, in pixels"),
         .EnabledBy = "Shadow"},
        &LayoutEffectOverrides::ShadowBlur},
    LayoutEffectField<ARGB, std::optional<ARGB>>{
        &LayoutEffects::ShadowColor,
        {.Section = layout_effect_detail::kSection,
         .Key = "ShadowColor",
         .HashKey = "shadow-colour",
         .HashedAtStart = true,
         .Start = 0x80000000,
         .Minimum = 0,
         .Maximum = 0xFFFFFFFF,
         .Option = {.Name = "--shadow-color",
                    .ValueName = "#AARRGGBB",
                    .Help = "shadow colour with opacity"},
         .ChannelHints =
             {QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                "Opacity of the shadow (0: invisible, 255: opaque)"),
              QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage", "Red of the shadow's colour"),
              QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage", "Green of the shadow's colour"),
              QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage", "Blue of the shadow's colour")},
         .EnabledBy = "Shadow"},
        &LayoutEffectOverrides::ShadowColor},
    LayoutEffectField<bool, bool>{
        &LayoutEffects::ExpandVariables,
        {.Section = layout_effect_detail::kSection,
         .Key = "ExpandVariables",
         .HashKey = "expand-variables",
         .HashedAtStart = true,
         .Start = false,
         .Option = {.Name = "--expand-variables",
                    .Form = OptionForm::Flag,
                    .Help = "fills the text's variables for each picture: {file}, {ext}, "
                            "{folder}, {date}, {date:FORMAT}, {exif:TAG}, {width}, {height}, "
                            "{n} (place in the batch), {br} (line break), {{ and }} (braces)"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Fills in for each picture: {file}, {ext}, {folder}, {date}, "
                                   "{date:FORMAT}, {exif:Artist}, {exif:Copyright}, "
                                   "{exif:DateTimeOriginal}, {exif:TAG}, {width}, {height}, {n} "
                                   "(place in the batch), {br} (line break), {{ and }} "
                                   "(braces).")},
        &LayoutEffectOverrides::ExpandVariables},
    LayoutEffectField<bool, std::optional<bool>>{
        &LayoutEffects::UseMultiLineText,
        {.Section = layout_effect_detail::kSection,
         .Key = "UseMultiLineText",
         .HashKey = "use-multi-line-text",
         .HashedAtStart = true,
         .Start = false,
         .Option = {.Name = "--multi-line",
                    .Form = OptionForm::Switch,
                    .Help = "draws the lines of --multi-line-text (else the settings file's) "
                            "instead of --text, each aligned by the place"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Draws the lines below instead of the one-line text of the "
                                   "first page, each line aligned by the horizontal "
                                   "placement.")},
        &LayoutEffectOverrides::MultiLine},
    LayoutEffectField<QString, std::optional<QString>>{
        &LayoutEffects::MultiLineText,
        {.Section = layout_effect_detail::kSection,
         .Key = "MultiLineText",
         .HashKey = "multi-line-text",
         .HashedAtStart = true,
         .Start = "",
         .Option = {.Name = "--multi-line-text",
                    .ValueName = "TEXT",
                    .Help = "the watermark's lines, a line break in TEXT starting the next"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "The watermark's lines; used while \"Use multi-line text\" is "
                                   "checked and the field is not empty"),
         .EnabledBy = "UseMultiLineText"},
        &LayoutEffectOverrides::MultiLineText},
    LayoutEffectField<QString, std::optional<QString>>{
        &LayoutEffects::LogoFile,
        {.Section = layout_effect_detail::kLogoSection,
         .Key = "LogoFile",
         .HashKey = "logo-file",
         .Start = "",
         .Option = {.Name = "--logo",
                    .ValueName = "FILE",
                    .Help = "a picture (PNG with transparency, SVG, ...) drawn with the text as "
                            "one mark; read once for the whole run"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "A picture (PNG with transparency, SVG, ...) drawn with the "
                                   "text as one mark; empty: no logo"),
         .NamesAFile = true},
        &LayoutEffectOverrides::Logo},
    LayoutEffectField<LogoPosition, std::optional<LogoPosition>>{
        &LayoutEffects::LogoAt,
        {.Section = layout_effect_detail::kLogoSection,
         .Key = "LogoPosition",
         .HashKey = "logo-position",
         .Start = LogoPosition::Left,
         .Option = {.Name = "--logo-position",
                    .Help = "the logo alone in the text's place, or beside the text"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Where the logo goes: alone in the text's place, or on a side "
                                   "of the text"),
         .Words = kLogoPositionWords},
        &LayoutEffectOverrides::LogoAt},
    LayoutEffectField<int, std::optional<int>>{
        &LayoutEffects::LogoGap,
        {.Section = layout_effect_detail::kLogoSection,
         .Key = "LogoGap",
         .HashKey = "logo-gap",
         .Start = 10,
         .Minimum = 0,
         .Maximum = kLargestLogoGap,
         .Step = 1,
         .Option = {.Name = "--logo-gap",
                    .ValueName = "PIXELS",
                    .Help = "space between the logo and the text"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Space between the logo and the text, in pixels")},
        &LayoutEffectOverrides::LogoGap},
    LayoutEffectField<int, std::optional<int>>{
        &LayoutEffects::LogoSize,
        {.Section = layout_effect_detail::kLogoSection,
         .Key = "LogoSize",
         .HashKey = "logo-size",
         .Start = 100,
         .Minimum = 1,
         .Maximum = kLargestLogoSize,
         .Step = 1,
         .Option = {.Name = "--logo-size",
                    .ValueName = "N",
                    .Help = "the logo's size in the unit of --logo-size-unit"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "The logo's size, in the unit beside it")},
        &LayoutEffectOverrides::LogoSize},
    LayoutEffectField<LogoSizeUnit, std::optional<LogoSizeUnit>>{
        &LayoutEffects::LogoSizeIn,
        {.Section = layout_effect_detail::kLogoSection,
         .Key = "LogoSizeUnit",
         .HashKey = "logo-size-unit",
         .Start = LogoSizeUnit::TextHeight,
         .Option = {.Name = "--logo-size-unit",
                    .Help = "the logo's height in pixels or in percent of the font size, or "
                            "its width in percent of the picture's width"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "What the logo's size counts in: its height in pixels or in "
                                   "percent of the font size, or its width in percent of the "
                                   "picture's width"),
         .Words = kLogoSizeUnitWords},
        &LayoutEffectOverrides::LogoSizeIn},
    LayoutEffectField<int, std::optional<int>>{
        &LayoutEffects::LogoOpacity,
        {.Section = layout_effect_detail::kLogoSection,
         .Key = "LogoOpacity",
         .HashKey = "logo-opacity",
         .Start = 100,
         .Minimum = 0,
         .Maximum = 100,
         .Step = 5,
         .Option = {.Name = "--logo-opacity", .ValueName = "PERCENT", .Help = "the logo's opacity"},
         .Hint = QT_TRANSLATE_NOOP("marquetta::LayoutEffectsPage",
                                   "Opacity of the logo in percent (0: invisible, 100: as the "
                                   "picture is)")},
        &LayoutEffectOverrides::LogoOpacity},
};

namespace layout_effect_detail {

template <class T, class Given, class KeptPointer>
constexpr bool OptionFitsItsOverride(const LayoutEffectField<T, Given, KeptPointer>& row) {
    const FieldOption& option = row.Description.Option;
    if constexpr (std::is_same_v<Given, bool>) {
        return std::is_same_v<T, bool> && option.Form == OptionForm::Flag;
    } else if constexpr (std::is_same_v<Given, std::optional<QPoint>>) {
        return std::is_same_v<T, int> &&
               (option.Form == OptionForm::PointX || option.Form == OptionForm::PointY);
    } else if constexpr (!std::is_same_v<Given, std::optional<T>>) {
        return false;
    } else if constexpr (std::is_enum_v<T>) {
        return option.Form == OptionForm::Value && !row.Description.Words.empty();
    } else if constexpr (std::is_same_v<T, bool>) {
        return option.Form == OptionForm::Switch ||
               (option.Form == OptionForm::Choice && !option.OnWord.empty() &&
                !option.OffWord.empty() && option.OnWord != option.OffWord);
    } else {
        return option.Form == OptionForm::Value && !option.ValueName.empty();
    }
}

// A number's start lies in its range; a switched number is off below its
// range and shows a value inside it, which the settings file keeps.
template <class T, class Given, class KeptPointer>
constexpr bool RangeHoldsTheStart(const LayoutEffectField<T, Given, KeptPointer>& row) {
    const StyleField<T>& field = row.Description;
    constexpr bool switched = !std::is_null_pointer_v<KeptPointer>;
    if (switched != !field.SwitchKey.empty()) return false;
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double> || std::is_same_v<T, ARGB>) {
        if (field.Minimum > field.Maximum) return false;
        if (switched) {
            return field.Start < field.Minimum && field.Shown >= field.Minimum &&
                   field.Shown <= field.Maximum;
        }
        return field.Start >= field.Minimum && field.Start <= field.Maximum;
    } else {
        return !switched;
    }
}

// The bounds of a whole number's range, for comparing the rows of an X,Y
// option; other kinds have none.
template <class T>
constexpr std::pair<int, int> WholeRange(const StyleField<T>& field) {
    if constexpr (std::is_same_v<T, int>) {
        return {field.Minimum, field.Maximum};
    } else {
        return {0, 0};
    }
}

template <std::size_t N>
constexpr bool AllDifferent(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (names[i] == names[j]) return false;
    return true;
}

// The settings keys and the window's controls: a switched field's check box
// has a key of its own, and a field enabled by a switch names one of them.
template <std::size_t N>
constexpr bool SwitchesAreKnown(const std::array<std::string_view, N>& keys,
                                const std::array<std::string_view, N>& switchKeys,
                                const std::array<bool, N>& isSwitch,
                                const std::array<std::string_view, N>& enabledBy) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!switchKeys[i].empty()) {
            for (std::size_t j = 0; j < N; ++j)
                if (keys[j] == switchKeys[i] || (j != i && switchKeys[j] == switchKeys[i]))
                    return false;
        }
        if (enabledBy[i].empty()) continue;
        bool known = false;
        for (std::size_t j = 0; j < N; ++j)
            known = known || (j != i && ((isSwitch[j] && keys[j] == enabledBy[i]) ||
                                         switchKeys[j] == enabledBy[i]));
        if (!known) return false;
    }
    return true;
}

constexpr bool RowsAreSound() {
    return std::apply(
        [](const auto&... row) {
            const std::array keys{row.Description.Key...};
            const std::array hashKeys{row.Description.HashKey...};
            const std::array forms{row.Description.Option.Form...};
            const std::array options{row.Description.Option.Name...};
            const std::array ranges{WholeRange(row.Description)...};
            const std::array switchKeys{row.Description.SwitchKey...};
            const std::array enabledBy{row.Description.EnabledBy...};
            const std::array isSwitch{std::is_same_v<std::remove_cvref_t<decltype(row.Description)>,
                                                     StyleField<bool>>...};
            // An X,Y option is the option of two rows in a row, X then Y,
            // with one range; every other option is one row's.
            for (std::size_t i = 0; i < forms.size(); ++i) {
                const bool x = forms[i] == OptionForm::PointX;
                const bool y = forms[i] == OptionForm::PointY;
                if (x && (i + 1 == forms.size() || forms[i + 1] != OptionForm::PointY ||
                          options[i + 1] != options[i] || ranges[i + 1] != ranges[i]))
                    return false;
                if (y && (i == 0 || forms[i - 1] != OptionForm::PointX)) return false;
                for (std::size_t j = i + 1; j < forms.size(); ++j)
                    if (options[i] == options[j] && !(x && j == i + 1)) return false;
                if (options[i].substr(0, 2) != "--" || keys[i].empty()) return false;
            }
            return (OptionFitsItsOverride(row) && ...) && (RangeHoldsTheStart(row) && ...) &&
                   AllDifferent(keys) && AllDifferent(hashKeys) &&
                   SwitchesAreKnown(keys, switchKeys, isSwitch, enabledBy);
        },
        kLayoutEffectFields);
}

}  // namespace layout_effect_detail

static_assert(layout_effect_detail::RowsAreSound(),
              "each row has its own key, hash line and option, an option that fits the "
              "override it fills, a start value inside its range, and switches that exist");

// Calls `visit(field, description, given)` for each field of `effects` in the
// rows' order, `given` being the member of LayoutEffectOverrides that the
// command line fills for it.
template <class Effects, class Visit>
requires std::is_same_v<std::remove_const_t<Effects>, LayoutEffects>
void VisitFields(Effects& effects, Visit&& visit) {
    std::apply(
        [&](const auto&... row) { (visit(effects.*row.Field, row.Description, row.Given), ...); },
        kLayoutEffectFields);
}

// The same for the settings file's struct; a switched field's visit gets the
// value its control keeps as a fourth argument.
template <class Stored, class Visit>
requires std::is_same_v<std::remove_const_t<Stored>, StoredLayoutEffects>
void VisitFields(Stored& stored, Visit&& visit) {
    const auto one = [&](const auto& row) {
        auto& field = stored.Effects.*row.Field;
        if constexpr (std::is_null_pointer_v<std::remove_cvref_t<decltype(row.KeptValue)>>) {
            visit(field, row.Description, row.Given);
        } else {
            visit(field, row.Description, row.Given, stored.*row.KeptValue);
        }
    };
    std::apply([&](const auto&... row) { (one(row), ...); }, kLayoutEffectFields);
}

inline constexpr std::size_t kLayoutEffectFieldCount =
    std::tuple_size_v<decltype(kLayoutEffectFields)>;

static_assert(kLayoutEffectFieldCount == AggregateFieldCount<LayoutEffects>(),
              "every field of LayoutEffects has its row in kLayoutEffectFields");

}  // namespace marquetta
