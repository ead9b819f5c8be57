/*
 * Reads and writes the results-folder choice in the Options section. A missing switch reads as
 * false and a missing folder as empty. The folder is written even while it is not chosen.
 */
#include "core/settings/results_folder_setting.h"

#include "core/settings/stored_controls.h"

namespace marquetta {

namespace {

const QString kInFolderKey = QStringLiteral("ResultsInFolder");
const QString kFolderKey = QStringLiteral("ResultsFolder");

}  // namespace

ResultsFolderChoice ReadResultsFolderChoice(const IniContent& settings) {
    return {settings.ReadBool(kOptionsSection, kInFolderKey, false),
            settings.ReadString(kOptionsSection, kFolderKey, QString())};
}

std::optional<Failure> WriteResultsFolderChoice(IniFile& settings,
                                                const ResultsFolderChoice& choice) {
    // The switch is written first, and a failure here returns before the folder is written.
    if (std::optional<Failure> failure =
            settings.WriteBool(kOptionsSection, kInFolderKey, choice.InFolder))
        return failure;
    return settings.WriteString(kOptionsSection, kFolderKey, choice.Folder);
}

}  // namespace marquetta
