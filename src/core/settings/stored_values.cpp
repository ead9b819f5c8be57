#include "core/settings/stored_values.h"

namespace marquetta {

namespace {

constexpr int kSpinEditWithoutInteger = 5;

}  // namespace

std::optional<int> ReadSpinEditValue(const IniFile& settings, const StoredControl& control) {
    const QString key = QLatin1String(control.Key);
    if (!settings.ValueExists(kOptionsSection, key)) return std::nullopt;
    return ForceIntoRange(control,
                          settings.ReadInteger(kOptionsSection, key, kSpinEditWithoutInteger));
}

std::optional<bool> ReadCheckBoxValue(const IniFile& settings, const StoredControl& control,
                                      bool previous) {
    const QString key = QLatin1String(control.Key);
    if (!settings.ValueExists(kOptionsSection, key)) return std::nullopt;
    return settings.ReadBool(kOptionsSection, key, previous);
}

std::optional<QString> ReadEditFieldValue(const IniFile& settings, const StoredControl& control) {
    const QString key = QLatin1String(control.Key);
    if (!settings.ValueExists(kOptionsSection, key)) return std::nullopt;
    return settings.ReadString(kOptionsSection, key, QString());
}

}  // namespace marquetta
