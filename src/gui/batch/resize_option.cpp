/*
 * Loads the saved resize choice into the dialog, writes the choice back to the settings file on
 * each user change with errors reported through ShowingErrors, and lets the window ask for the
 * current choice's box.
 */
#include "gui/batch/resize_option.h"

#include "core/settings/resize_setting.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/resize_controls.h"

namespace marquetta {

void ConnectResizeOption(TFrmMain& window, TForm1& dialog) {
    dialog.Resize->SetChoice(ReadResizeSetting(IniContent::FromFile(window.SettingsFileName())));
    QObject::connect(dialog.Resize, &ResizeControls::Changed, &dialog, [&window, &dialog] {
        IniFile settings(window.SettingsFileName());
        ShowingErrors(window.DialogsSeam(), &dialog,
                      [&] { return WriteResizeSetting(settings, dialog.Resize->Choice()); });
    });
    window.SaveResizeBox = [form = &dialog] { return form->Resize->Choice().Box(); };
}

}  // namespace marquetta
