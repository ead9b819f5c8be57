/*
 * Loads the stored WebP and AVIF quality into the dialog's spin box and writes every value change
 * to the settings file at once. A failed write is reported over the dialog.
 */
#include "gui/batch/output_quality_option.h"

#include <QSpinBox>

#include "core/settings/output_quality_setting.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"

namespace marquetta {

void ConnectOutputQualityOption(TFrmMain& window, TForm1& dialog) {
    dialog.SpinBox1->setValue(ReadOutputQuality(IniContent::FromFile(window.SettingsFileName())));
    // valueChanged fires for each step, so each value passed while holding an arrow key is written
    // to the file.
    QObject::connect(dialog.SpinBox1, &QSpinBox::valueChanged, &dialog,
                     [&window, &dialog](int quality) {
                         IniFile settings(window.SettingsFileName());
                         ShowingErrors(window.DialogsSeam(), &dialog,
                                       [&] { return WriteOutputQuality(settings, quality); });
                     });
}

}  // namespace marquetta
