#pragma once

#include <QString>
#include <span>

namespace marquetta {

// The main window's controls that the settings file stores, keyed by their
// component names, in the order of the window's components: the order of
// reading, of writing and of the keys in a new file. The window builds its
// controls from these values, and the command line takes the same start
// values for every key the file does not hold.
struct StoredControl {
    enum class Kind { SpinEdit, CheckBox, EditField };
    const char* Key;
    Kind ControlKind;
    int Minimum = 0;  // minimum and maximum both 0: no limit
    int Maximum = 0;
    int Increment = 1;   // step of the arrow buttons
    int StartValue = 0;  // spin edit value, or 1/0 for a check box
    const char* StartText = "";
};

std::span<const StoredControl> StoredControls();

// The entry for `key` (exact component name), or null.
const StoredControl* FindStoredControl(const QString& key);

// The key under which the last folder is stored.
inline const QString kPathKey = QStringLiteral("Path");
inline const QString kOptionsSection = QStringLiteral("Options");

// A spin edit's value forced into its range; no limit when both bounds are 0.
int ForceIntoRange(const StoredControl& control, int value);

}  // namespace marquetta
