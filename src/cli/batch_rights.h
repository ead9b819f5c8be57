#pragma once

#include "cli/command_line.h"
#include "core/image/metadata_rights.h"

namespace marquetta {

// The rights of a run: the settings file's [Rights], each text given on the
// command line replacing its own, the location removed when either asks.
// Throws UsageError when the settings file holds a text that cannot be used.
MetadataRights RightsOfRun(const BatchCommand& command);

}  // namespace marquetta
