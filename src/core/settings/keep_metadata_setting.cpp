/*
 * Reads and writes the keep-metadata switch in the "Options" section; a missing key reads as true,
 * so metadata is kept unless turned off.
 */
#include "core/settings/keep_metadata_setting.h"

#include "core/settings/stored_controls.h"

namespace marquetta {

namespace {

const QString kKeepMetadataKey = QStringLiteral("KeepMetadata");

}  // namespace

bool ReadKeepMetadata(const IniFile& settings) {
    return settings.ReadBool(kOptionsSection, kKeepMetadataKey, true);
}

std::optional<Failure> WriteKeepMetadata(IniFile& settings, bool keep) {
    return settings.WriteBool(kOptionsSection, kKeepMetadataKey, keep);
}

}  // namespace marquetta
