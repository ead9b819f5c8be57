/*
 * Ties CheckBox4 to the picture-inputs setting: the file is read once to set the box, then each
 * toggle writes AllFormats or JpegAndBmp straight to the file, with errors shown over the dialog.
 */
#include "gui/batch/all_formats_option.h"

#include <QCheckBox>

#include "core/settings/all_formats_setting.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"

namespace marquetta {

void ConnectAllFormatsOption(TFrmMain& window, TForm1& dialog) {
    // Set before the connection exists, so showing the stored choice writes nothing back.
    dialog.CheckBox4->setChecked(ReadPictureInputsSetting(IniContent::FromFile(
                                     window.SettingsFileName())) == PictureInputs::AllFormats);
    QObject::connect(dialog.CheckBox4, &QCheckBox::toggled, &dialog, [&window, &dialog](bool all) {
        IniFile settings(window.SettingsFileName());
        ShowingErrors(window.DialogsSeam(), &dialog, [&] {
            return WritePictureInputsSetting(
                settings, all ? PictureInputs::AllFormats : PictureInputs::JpegAndBmp);
        });
    });
}

}  // namespace marquetta
