#pragma once

#include "core/settings/ini_file.h"

namespace marquetta {

// The quality of lossy WebP and AVIF results (the batch settings' "Quality of
// WebP and AVIF results"), stored as "OutputQuality" in the "Options" section.
// A file without the key, or with a value that is not a whole number from 1
// to 100, gives kDefaultOutputQuality.
int ReadOutputQuality(const IniContent& settings);
// Fails as IniFile's writes do.
[[nodiscard]] std::optional<Failure> WriteOutputQuality(IniFile& settings, int quality);

}  // namespace marquetta
