#pragma once

#include "core/image/metadata_rights.h"
#include "core/result.h"
#include "core/settings/ini_file.h"

namespace marquetta {

// The rights batch results carry, stored in the "Rights" section:
// "Creator", "Copyright", "UsageTerms", "WebStatement" (texts, empty when
// not written) and "RemoveLocation" (1 or 0). A file without the section
// writes no rights and keeps the location, as runs always did. A text that
// cannot be a rights template (RightsTextProblem) is refused with a failure
// naming the file, the key and the problem.
Result<MetadataRights> ReadRightsSetting(const IniContent& settings, const QString& fileName);
// Fails as IniFile's writes do.
[[nodiscard]] std::optional<Failure> WriteRightsSetting(IniFile& settings,
                                                        const MetadataRights& rights);

// The rights texts with their keys, in the order they are read and written.
struct RightsText {
    const char* Key;
    QString MetadataRights::*Field;
};
inline constexpr RightsText kRightsTexts[] = {
    {"Creator", &MetadataRights::Creator},
    {"Copyright", &MetadataRights::Copyright},
    {"UsageTerms", &MetadataRights::UsageTerms},
    {"WebStatement", &MetadataRights::WebStatement},
};

}  // namespace marquetta
