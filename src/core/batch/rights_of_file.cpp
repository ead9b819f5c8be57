#include "core/batch/rights_of_file.h"

namespace marquetta {

std::optional<MetadataRights> RightsOfFile(const MetadataRights& rights,
                                           const TextVariableSource& source) {
    if (rights.IsEmpty()) return std::nullopt;
    const auto filled = [&](const QString& text) {
        return RightsTextToWrite(ExpandTextVariables(text, source).Text);
    };
    MetadataRights result = rights;
    result.Creator = filled(rights.Creator);
    result.Copyright = filled(rights.Copyright);
    result.UsageTerms = filled(rights.UsageTerms);
    result.WebStatement = filled(rights.WebStatement);
    return result;
}

}  // namespace marquetta
