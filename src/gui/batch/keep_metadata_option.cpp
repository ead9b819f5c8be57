/*
 * Sets the Keep metadata box from the settings file and writes each toggle back at once. It also
 * gives the window a callback that reads the box whenever it is asked.
 */
#include "gui/batch/keep_metadata_option.h"

#include <QCheckBox>

#include "core/settings/keep_metadata_setting.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"

namespace marquetta {

void ConnectKeepMetadataOption(TFrmMain& window, TForm1& dialog) {
    dialog.CheckBox3->setChecked(ReadKeepMetadata(IniFile(window.SettingsFileName())));
    QObject::connect(dialog.CheckBox3, &QCheckBox::toggled, &dialog, [&window, &dialog](bool keep) {
        IniFile settings(window.SettingsFileName());
        ShowingErrors(window.DialogsSeam(), &dialog,
                      [&] { return WriteKeepMetadata(settings, keep); });
    });
    // The callback holds a pointer to the dialog, so it is valid only while the dialog exists.
    window.KeepMetadataRequested = [form = &dialog] { return form->KeepMetadata(); };
}

}  // namespace marquetta
