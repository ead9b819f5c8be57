#pragma once

#include <optional>

#include "core/errors.h"
#include "core/settings/ini_file.h"

namespace marquetta {

// Whether results keep their source's metadata ("Keep metadata" of the batch
// settings, also used by "Save image as ..."), stored as "KeepMetadata" in
// the "Options" section. A file without the key, or without an integer in
// it, keeps metadata.
bool ReadKeepMetadata(const IniFile& settings);
// Fails as IniFile's writes do.
[[nodiscard]] std::optional<Failure> WriteKeepMetadata(IniFile& settings, bool keep);

}  // namespace marquetta
