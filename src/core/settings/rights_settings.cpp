/*
 * Reads and writes the rights texts of the Rights section, plus the location switch. It walks the
 * kRightsTexts table, whose member pointers name the MetadataRights field each key fills.
 */
#include "core/settings/rights_settings.h"

#include <QCoreApplication>

#include "core/errors.h"

namespace marquetta {

namespace {

const QString kRightsSection = QStringLiteral("Rights");
const QString kRemoveLocationKey = QStringLiteral("RemoveLocation");

}  // namespace

Result<MetadataRights> ReadRightsSetting(const IniContent& settings, const QString& fileName) {
    MetadataRights rights;
    for (const RightsText& text : kRightsTexts) {
        const QString key = QLatin1String(text.Key);
        const QString value = settings.ReadString(kRightsSection, key, QString());
        const QString problem = RightsTextProblem(value);
        // The first refused text ends the read with a failure, and the fields already read are
        // dropped.
        if (!problem.isEmpty()) {
            return Failure{QCoreApplication::translate("marquetta::Rights",
                                                       "The settings file \"%1\" cannot be "
                                                       "used: %2/%3 is refused because %4.")
                               .arg(fileName, kRightsSection, key, problem),
                           QString()};
        }
        // The row's member pointer picks the field, so the "Creator" row fills rights.Creator.
        rights.*text.Field = value;
    }
    rights.RemoveLocation = settings.ReadBool(kRightsSection, kRemoveLocationKey, false);
    return rights;
}

std::optional<Failure> WriteRightsSetting(IniFile& settings, const MetadataRights& rights) {
    // The texts are written in table order and RemoveLocation last. The first failing write
    // returns its failure and skips the rest.
    for (const RightsText& text : kRightsTexts) {
        if (std::optional<Failure> failure =
                settings.WriteString(kRightsSection, QLatin1String(text.Key), rights.*text.Field))
            return failure;
    }
    return settings.WriteBool(kRightsSection, kRemoveLocationKey, rights.RemoveLocation);
}

}  // namespace marquetta
