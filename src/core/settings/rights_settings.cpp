#include "core/settings/rights_settings.h"

#include <QCoreApplication>

#include "core/errors.h"

namespace marquetta {

namespace {

const QString kRightsSection = QStringLiteral("Rights");
const QString kRemoveLocationKey = QStringLiteral("RemoveLocation");

}  // namespace

MetadataRights ReadRightsSetting(const IniContent& settings, const QString& fileName) {
    MetadataRights rights;
    for (const RightsText& text : kRightsTexts) {
        const QString key = QLatin1String(text.Key);
        const QString value = settings.ReadString(kRightsSection, key, QString());
        const QString problem = RightsTextProblem(value);
        if (!problem.isEmpty()) {
            throw UserError(QCoreApplication::translate("marquetta::Rights",
                                                        "The settings file \"%1\" cannot be "
                                                        "used: %2/%3 is refused because %4.")
                                .arg(fileName, kRightsSection, key, problem));
        }
        rights.*text.Field = value;
    }
    rights.RemoveLocation = settings.ReadBool(kRightsSection, kRemoveLocationKey, false);
    return rights;
}

void WriteRightsSetting(IniFile& settings, const MetadataRights& rights) {
    for (const RightsText& text : kRightsTexts)
        settings.WriteString(kRightsSection, QLatin1String(text.Key), rights.*text.Field);
    settings.WriteBool(kRightsSection, kRemoveLocationKey, rights.RemoveLocation);
}

}  // namespace marquetta
