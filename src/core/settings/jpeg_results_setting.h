#pragma once

#include <optional>

#include "core/errors.h"
#include "core/export/jpeg_results.h"
#include "core/settings/ini_file.h"

namespace marquetta {

// How batch results of JPEG sources are written ("JPEG results" of the batch
// settings), stored by name as "JpegResults" in the "Options" section. A file
// without the key, or with a name that is not a mode's, re-encodes.
JpegResults ReadJpegResults(const IniFile& settings);
// Fails as IniFile's writes do.
[[nodiscard]] std::optional<Failure> WriteJpegResults(IniFile& settings, JpegResults mode);

// Whether a JPEG result spliced from its source's data is also decoded whole
// and compared with the coefficients it must hold before it is written,
// stored as "VerifyJpegResults" (1 or 0) in the "Options" section; missing:
// off.
bool ReadVerifyJpegResults(const IniContent& settings);
// Fails as IniFile's writes do.
[[nodiscard]] std::optional<Failure> WriteVerifyJpegResults(IniFile& settings, bool verify);

}  // namespace marquetta
