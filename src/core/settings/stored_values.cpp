/*
 * Reads one stored control from the Options section. An absent key returns nothing, so the caller
 * keeps its start value; a present key is read by the file's rules for its kind.
 */
#include "core/settings/stored_values.h"

namespace marquetta {

namespace {

// A present key that holds no integer reads as this, then is clamped like any other value.
// UDFontSize, whose range is 6 to 1024, therefore reads such a key as 6.
constexpr int kSpinEditWithoutInteger = 5;

}  // namespace

std::optional<int> ReadSpinEditValue(const IniContent& settings, const StoredControl& control) {
    const QString key = control.KeyName();
    if (!settings.ValueExists(kOptionsSection, key)) return std::nullopt;
    return ForceIntoRange(control,
                          settings.ReadInteger(kOptionsSection, key, kSpinEditWithoutInteger));
}

std::optional<bool> ReadCheckBoxValue(const IniContent& settings, const StoredControl& control,
                                      bool previous) {
    const QString key = control.KeyName();
    if (!settings.ValueExists(kOptionsSection, key)) return std::nullopt;
    return settings.ReadBool(kOptionsSection, key, previous);
}

std::optional<QString> ReadEditFieldValue(const IniContent& settings,
                                          const StoredControl& control) {
    const QString key = control.KeyName();
    if (!settings.ValueExists(kOptionsSection, key)) return std::nullopt;
    return settings.ReadString(kOptionsSection, key, QString());
}

}  // namespace marquetta
