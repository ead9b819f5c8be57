/*
 * Loads the dialog's format index and two check boxes from the settings file once, and registers a
 * writer that the window calls with its IniWrites to store the dialog's choices at that moment.
 */
#include "gui/batch/batch_dialog_settings.h"

#include <QCheckBox>
#include <QComboBox>

#include "core/settings/batch_dialog_keys.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"

namespace marquetta {

void ConnectBatchDialogSettings(TFrmMain& window, TForm1& dialog) {
    const BatchDialogChoices choices =
        ReadBatchDialogChoices(IniContent::FromFile(window.SettingsFileName()));
    dialog.ComboBox1->setCurrentIndex(choices.FormatIndex);
    dialog.CheckBox1->setChecked(choices.RandomPlacement);
    dialog.CheckBox2->setChecked(choices.MakeBackup);
    // The writer keeps the dialog's address, so the dialog must still exist whenever the window
    // runs its writers.
    window.AddSettingsWriter([form = &dialog](IniWrites& settings) {
        WriteBatchDialogChoices(settings,
                                {form->FormatIndex(), form->RandomPlacement(), form->MakeBackup()});
    });
}

}  // namespace marquetta
