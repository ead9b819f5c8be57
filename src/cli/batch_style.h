#pragma once

#include <QString>
#include <optional>

#include "cli/command_line.h"
#include "core/settings/stored_style.h"

namespace marquetta {

// marquetta.ini beside the program, where the window keeps its settings.
QString DefaultSettingsFile();

// The style of a run: the settings file (`settingsFile`, or marquetta.ini
// beside the program when not given and present), then the command line's
// values over it, then the font: the one given, else the settings' font when
// it is installed, else the window's choice. Throws UsageError for a settings
// file given but missing, a font given that is not installed and a texture
// (given or from the settings) that cannot be read.
BatchStyle ResolveBatchStyle(const std::optional<QString>& settingsFile,
                             const StyleOverrides& overrides, bool randomPlacement);

// Whether the settings file of the run (as ResolveBatchStyle finds it) asks
// for results marked with our stamp record.
bool StampRecordSettingOfRun(const std::optional<QString>& settingsFile);

}  // namespace marquetta
