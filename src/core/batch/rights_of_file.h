#pragma once

#include <optional>

#include "core/image/metadata_rights.h"
#include "core/watermark/text_variables.h"

namespace marquetta {

// The rights of a job filled in for one file: each text's variables
// expanded as the watermark text's are (whatever "Expand variables" says),
// then made safe to write (RightsTextToWrite). Nothing when the job writes
// no rights and keeps the location.
std::optional<MetadataRights> RightsOfFile(const MetadataRights& rights,
                                           const TextVariableSource& source);

}  // namespace marquetta
