/*
 * Loads the stored "Results:" choice into the dialog's ResultsFolderBox. It then writes the whole
 * choice, folder text included, back to the settings file after every toggle, every finished edit
 * and every chosen folder. Each write opens the settings file anew, and a failure is shown through
 * the window's dialogs over the batch dialog.
 */
#include "gui/batch/results_folder_option.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/settings/results_folder_setting.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/results_folder_box.h"

namespace marquetta {

void ConnectResultsFolderOption(TFrmMain& window, TForm1& dialog) {
    ResultsFolderBox& box = *dialog.Results;
    const ResultsFolderChoice stored =
        ReadResultsFolderChoice(IniContent::FromFile(window.SettingsFileName()));
    box.Folder->setText(stored.Folder);
    (stored.InFolder ? box.InThisFolder : box.Beside)->setChecked(true);

    const auto store = [&window, &dialog, &box] {
        IniFile settings(window.SettingsFileName());
        ShowingErrors(window.DialogsSeam(), &dialog, [&] {
            return WriteResultsFolderChoice(settings, {box.InFolder(), box.Folder->text()});
        });
    };
    // Only InThisFolder is watched, because its toggled signal fires in both directions of the
    // choice.
    QObject::connect(box.InThisFolder, &QRadioButton::toggled, &dialog, store);
    QObject::connect(box.Folder, &QLineEdit::editingFinished, &dialog, store);
    QObject::connect(box.Choose, &QPushButton::clicked, &dialog, [&window, &dialog, &box, store] {
        const QString start =
            box.Folder->text().isEmpty() ? window.CurrentLastPath() : box.Folder->text();
        const QString chosen = window.DialogsSeam().ChooseFolder(
            &dialog, ResultsFolderBox::tr("Folder for the results"), start);
        // An empty answer leaves both the field and the stored choice as they were.
        if (chosen.isEmpty()) return;
        box.Folder->setText(chosen);
        store();
    });
}

}  // namespace marquetta
