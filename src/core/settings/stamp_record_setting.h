#pragma once

#include "core/settings/ini_file.h"

namespace marquetta {

// Whether batch results are marked with our stamp record, stored as
// "StampRecord" in the "Options" section. A file without the key writes no
// record, so that results stay byte for byte what they were before the
// record existed.
bool ReadStampRecordSetting(const IniContent& settings);

}  // namespace marquetta
