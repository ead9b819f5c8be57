#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace marquetta {

// The main window's controls that the settings file stores, in the order of
// the window's components: the order of reading, of writing and of the keys
// in a new file. The window builds these controls from this table (ranges,
// steps, start values), the settings pass reads and writes through it, and
// the command line takes its option ranges and the start values of every key
// a file does not hold from it.
//
// Code names a control by its Stored index, never by its key text, so a key
// renamed here changes the file and nothing else.
enum class Stored : std::size_t {
    UDBorderAlpha,
    UDBorderRed,
    UDBorderGreen,
    UDBorderBlue,
    UDInnerAlpha,
    UDInnerRed,
    UDInnerGreen,
    UDInnerBlue,
    EdtString,
    UDFontSize,
    UDBorderSize,
    SpinEdit6,
    SpinEdit2,
    SpinEdit3,
    SpinEdit4,
    CheckBox1,
    SpinEdit1,
    SpinEdit5,
    CheckBox2,
    CheckBox3,
};

struct StoredControl {
    enum class Kind { SpinEdit, CheckBox, EditField };
    Stored Id;
    std::string_view Key;  // the component name, the key in the file
    Kind ControlKind;
    int Minimum = 0;  // minimum and maximum both 0: no limit
    int Maximum = 0;
    int Increment = 1;                // step of the arrow buttons
    int StartValue = 0;               // spin edit value, or 1/0 for a check box
    std::string_view StartText = {};  // edit field only

    QString KeyName() const { return QString::fromLatin1(Key.data(), qsizetype(Key.size())); }
    QString StartString() const {
        return QString::fromLatin1(StartText.data(), qsizetype(StartText.size()));
    }
    constexpr bool Unbounded() const { return Minimum == 0 && Maximum == 0; }
};

namespace stored_detail {

using Kind = StoredControl::Kind;

inline constexpr std::array kControls{
    StoredControl{Stored::UDBorderAlpha, "UDBorderAlpha", Kind::SpinEdit, 0, 255, 20, 255},
    StoredControl{Stored::UDBorderRed, "UDBorderRed", Kind::SpinEdit, 0, 255, 1, 50},
    StoredControl{Stored::UDBorderGreen, "UDBorderGreen", Kind::SpinEdit, 0, 255, 1, 51},
    StoredControl{Stored::UDBorderBlue, "UDBorderBlue", Kind::SpinEdit, 0, 255, 1, 142},
    StoredControl{Stored::UDInnerAlpha, "UDInnerAlpha", Kind::SpinEdit, 0, 255, 20, 255},
    StoredControl{Stored::UDInnerRed, "UDInnerRed", Kind::SpinEdit, 0, 255, 1, 170},
    StoredControl{Stored::UDInnerGreen, "UDInnerGreen", Kind::SpinEdit, 0, 255, 1, 196},
    StoredControl{Stored::UDInnerBlue, "UDInnerBlue", Kind::SpinEdit, 0, 255, 1, 227},
    StoredControl{Stored::EdtString, "EdtString", Kind::EditField, 0, 0, 0, 0, "www.example.com"},
    StoredControl{Stored::UDFontSize, "UDFontSize", Kind::SpinEdit, 6, 1024, 1, 68},
    StoredControl{Stored::UDBorderSize, "UDBorderSize", Kind::SpinEdit, 0, 50, 1, 2},
    StoredControl{Stored::SpinEdit6, "SpinEdit6", Kind::SpinEdit, 0, 0, 5, 0},
    StoredControl{Stored::SpinEdit2, "SpinEdit2", Kind::SpinEdit, 0, 255, 1, 255},
    StoredControl{Stored::SpinEdit3, "SpinEdit3", Kind::SpinEdit, 0, 255, 1, 255},
    StoredControl{Stored::SpinEdit4, "SpinEdit4", Kind::SpinEdit, 0, 255, 1, 255},
    StoredControl{Stored::CheckBox1, "CheckBox1", Kind::CheckBox},
    StoredControl{Stored::SpinEdit1, "SpinEdit1", Kind::SpinEdit, 0, 0, 1, 0},
    StoredControl{Stored::SpinEdit5, "SpinEdit5", Kind::SpinEdit, 0, 0, 1, 0},
    StoredControl{Stored::CheckBox2, "CheckBox2", Kind::CheckBox},
    StoredControl{Stored::CheckBox3, "CheckBox3", Kind::CheckBox},
};

constexpr bool RowsFollowTheirIds() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (static_cast<std::size_t>(kControls[i].Id) != i) return false;
    }
    return static_cast<std::size_t>(Stored::CheckBox3) + 1 == kControls.size();
}
static_assert(RowsFollowTheirIds(), "one row per Stored value, in its order");

constexpr bool KeysAreUnique() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        for (std::size_t j = i + 1; j < kControls.size(); ++j) {
            if (kControls[i].Key == kControls[j].Key) return false;
        }
    }
    return true;
}
static_assert(KeysAreUnique(), "each control has its own key");

}  // namespace stored_detail

inline constexpr std::size_t kStoredControlCount = stored_detail::kControls.size();

inline constexpr std::span<const StoredControl> StoredControls() {
    return stored_detail::kControls;
}

inline constexpr const StoredControl& StoredControlOf(Stored id) {
    return stored_detail::kControls[static_cast<std::size_t>(id)];
}

// The row of a spin edit, a check box or the edit field; naming a control of
// another kind does not compile.
template <Stored Id>
constexpr const StoredControl& StoredSpinEdit() {
    static_assert(StoredControlOf(Id).ControlKind == StoredControl::Kind::SpinEdit);
    return StoredControlOf(Id);
}
template <Stored Id>
constexpr const StoredControl& StoredCheckBox() {
    static_assert(StoredControlOf(Id).ControlKind == StoredControl::Kind::CheckBox);
    return StoredControlOf(Id);
}
template <Stored Id>
constexpr const StoredControl& StoredEditField() {
    static_assert(StoredControlOf(Id).ControlKind == StoredControl::Kind::EditField);
    return StoredControlOf(Id);
}

// The key under which the last folder is stored, and the one section.
inline const QString kPathKey = QStringLiteral("Path");
inline const QString kOptionsSection = QStringLiteral("Options");

// A spin edit's value forced into its range; no limit when both bounds are 0.
int ForceIntoRange(const StoredControl& control, int value);

// The window turns a rotation beyond a full turn either way back to 0.
inline constexpr int kFullTurn = 360;

}  // namespace marquetta
