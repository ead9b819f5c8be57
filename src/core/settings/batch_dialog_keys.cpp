/*
 * Reads and queues the batch dialog's three choices under fixed keys in the options section. Each
 * read starts from the struct's own defaults, so a missing or unparsable key leaves that default
 * in place.
 */
#include "core/settings/batch_dialog_keys.h"

#include "core/batch/output_formats.h"
#include "core/settings/stored_controls.h"

namespace marquetta {

namespace {

const QString kFormatKey = QStringLiteral("BatchFormat");
const QString kRandomPlacementKey = QStringLiteral("BatchRandomPlacement");
const QString kBackupKey = QStringLiteral("BatchBackup");

}  // namespace

BatchDialogChoices ReadBatchDialogChoices(const IniContent& settings) {
    BatchDialogChoices choices;
    const int format = settings.ReadInteger(kOptionsSection, kFormatKey, choices.FormatIndex);
    // An index the dialog's list does not hold, such as -1 or the list's size, is ignored and the
    // default 0 stays.
    if (format >= 0 && format < BatchDialogItems().size()) choices.FormatIndex = format;
    choices.RandomPlacement =
        settings.ReadBool(kOptionsSection, kRandomPlacementKey, choices.RandomPlacement);
    choices.MakeBackup = settings.ReadBool(kOptionsSection, kBackupKey, choices.MakeBackup);
    return choices;
}

// This only queues the writes; the file changes when the caller commits the IniWrites.
void WriteBatchDialogChoices(IniWrites& settings, const BatchDialogChoices& choices) {
    settings.WriteInteger(kOptionsSection, kFormatKey, choices.FormatIndex);
    settings.WriteBool(kOptionsSection, kRandomPlacementKey, choices.RandomPlacement);
    settings.WriteBool(kOptionsSection, kBackupKey, choices.MakeBackup);
}

}  // namespace marquetta
