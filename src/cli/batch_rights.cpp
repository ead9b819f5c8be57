/*
 * Builds the metadata rights of a batch run. The settings file's stored rights come first, then
 * each rights text given on the command line replaces its own field.
 */
#include "cli/batch_rights.h"

#include "cli/batch_style.h"
#include "core/errors.h"
#include "core/settings/rights_settings.h"

namespace marquetta {

MetadataRights RightsOfRun(const BatchCommand& command) {
    const QString fileName = command.SettingsFile.value_or(DefaultSettingsFile());
    Result<MetadataRights> stored = ReadRightsSetting(IniContent::FromFile(fileName), fileName);
    if (!stored) throw UsageError(stored.Problem().Text());
    MetadataRights rights = std::move(*stored);
    // Pairs each command-line option with the field it replaces. An option left unset keeps the
    // stored text; one given as an empty text still replaces it.
    const std::pair<const std::optional<QString>*, QString*> given[] = {
        {&command.RightsCreator, &rights.Creator},
        {&command.RightsCopyright, &rights.Copyright},
        {&command.RightsTerms, &rights.UsageTerms},
        {&command.RightsUrl, &rights.WebStatement}};
    for (const auto& [option, text] : given) {
        if (*option) *text = **option;
    }
    // Location removal can only be switched on here, never off.
    rights.RemoveLocation = rights.RemoveLocation || command.RemoveLocation;
    return rights;
}

}  // namespace marquetta
