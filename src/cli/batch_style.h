#pragma once

#include <QString>
#include <optional>

#include "cli/command_line.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

class IniFile;

// Everything a batch render needs besides the picture and its random placement.
struct BatchStyle {
    WatermarkStyle Style;
    RenderSettings Settings;
};

// The style the window would have after reading `settings`: a key that is
// present is read as the window reads it (5 when it holds no integer, forced
// into its spin edit's range, an angle beyond ±360 reset to 0), a missing one
// takes the window's start value. The font is left empty; placement is centre/centre, quality high,
// smoothing anti-alias, no texture.
BatchStyle StyleFromSettings(const IniFile& settings);

// marquetta.ini beside the program, where the window keeps its settings.
QString DefaultSettingsFile();

// The style of a run: the settings file (`settingsFile`, or marquetta.ini
// beside the program when not given and present), then the command line's
// values over it, then the font: the one given, or the window's choice. Throws
// UsageError for a settings file given but missing, a font that is not
// installed and a texture that cannot be read.
BatchStyle ResolveBatchStyle(const std::optional<QString>& settingsFile,
                             const StyleOverrides& overrides, bool randomPlacement);

}  // namespace marquetta
