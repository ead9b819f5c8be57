#include "cli/batch_rights.h"

#include "cli/batch_style.h"
#include "core/errors.h"
#include "core/settings/rights_settings.h"

namespace marquetta {

MetadataRights RightsOfRun(const BatchCommand& command) {
    const QString fileName = command.SettingsFile.value_or(DefaultSettingsFile());
    MetadataRights rights;
    try {
        rights = ReadRightsSetting(IniContent::FromFile(fileName), fileName);
    } catch (const UserError& error) {
        throw UsageError(error.message());
    }
    const std::pair<const std::optional<QString>*, QString*> given[] = {
        {&command.RightsCreator, &rights.Creator},
        {&command.RightsCopyright, &rights.Copyright},
        {&command.RightsTerms, &rights.UsageTerms},
        {&command.RightsUrl, &rights.WebStatement}};
    for (const auto& [option, text] : given) {
        if (*option) *text = **option;
    }
    rights.RemoveLocation = rights.RemoveLocation || command.RemoveLocation;
    return rights;
}

}  // namespace marquetta
