/*
 * Loads the stored JPEG results mode and the verify flag into the dialog. Each later change is
 * then written to the settings file at once, and a failed write is shown over the dialog.
 */
#include "gui/batch/jpeg_results_option.h"

#include <QCheckBox>
#include <QComboBox>

#include "core/settings/jpeg_results_setting.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"

namespace marquetta {

void ConnectJpegResultsOption(TFrmMain& window, TForm1& dialog) {
    // These values are set before the connections below exist, so loading them does not write them
    // straight back. The dialog's own handler still updates which options are enabled.
    dialog.ComboBox2->setCurrentIndex(
        static_cast<int>(ReadJpegResults(IniFile(window.SettingsFileName()))));
    dialog.CheckBox5->setChecked(
        ReadVerifyJpegResults(IniContent::FromFile(window.SettingsFileName())));
    QObject::connect(dialog.ComboBox2, &QComboBox::currentIndexChanged, &dialog,
                     [&window, &dialog](int index) {
                         // An index of -1 means there is no current item, which has no JpegResults
                         // value to store.
                         if (index < 0) return;
                         IniFile settings(window.SettingsFileName());
                         ShowingErrors(window.DialogsSeam(), &dialog, [&] {
                             return WriteJpegResults(settings, static_cast<JpegResults>(index));
                         });
                     });
    QObject::connect(dialog.CheckBox5, &QCheckBox::toggled, &dialog,
                     [&window, &dialog](bool verify) {
                         IniFile settings(window.SettingsFileName());
                         ShowingErrors(window.DialogsSeam(), &dialog,
                                       [&] { return WriteVerifyJpegResults(settings, verify); });
                     });
}

}  // namespace marquetta
