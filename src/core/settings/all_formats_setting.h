#pragma once

#include <optional>

#include "core/errors.h"
#include "core/image/input_formats.h"
#include "core/settings/ini_file.h"

namespace marquetta {

// Whether folder scans, drops and batch runs also take PNG, TIFF, WebP, HEIC
// and AVIF pictures, stored as "AllInputFormats" in the "Options" section. A
// file without the key takes JPEG and BMP only, as runs always did.
PictureInputs ReadPictureInputsSetting(const IniContent& settings);
// Fails as IniFile's writes do.
[[nodiscard]] std::optional<Failure> WritePictureInputsSetting(IniFile& settings,
                                                               PictureInputs inputs);

}  // namespace marquetta
