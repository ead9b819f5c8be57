#pragma once

#include <QString>
#include <optional>

#include "core/settings/ini_file.h"
#include "core/settings/stored_controls.h"

namespace marquetta {

// The value the settings file holds for one stored control, read with the
// file's rules, or nothing when the file does not hold the key (the control
// then keeps its start value). The window and the command line read their
// styles through these, so both take the same values from the same file.

// A key without an integer reads as 5; the value is forced into the range.
std::optional<int> ReadSpinEditValue(const IniContent& settings, const StoredControl& control);
// A key without an integer reads as `previous`, the check box read before.
std::optional<bool> ReadCheckBoxValue(const IniContent& settings, const StoredControl& control,
                                      bool previous);
std::optional<QString> ReadEditFieldValue(const IniContent& settings, const StoredControl& control);

}  // namespace marquetta
