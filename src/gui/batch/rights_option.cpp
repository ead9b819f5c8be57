/*
 * Keeps the dialog's RightsGroup and the settings file's rights in step. Connecting fills the
 * group from the file, and each later change is checked and written back. StoreRights writes all
 * four texts and the box together. It refuses the lot as soon as any text has a RightsTextProblem,
 * and after any refusal or failure it refills the group from the file, so the fields show what is
 * really stored.
 */
#include "gui/batch/rights_option.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "core/errors.h"
#include "core/settings/rights_settings.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/rights_group.h"

namespace marquetta {

namespace {

MetadataRights StoredRights(const QString& fileName) {
    Result<MetadataRights> rights = ReadRightsSetting(IniContent::FromFile(fileName), fileName);
    // Rights that cannot be read give empty MetadataRights, so the fields start empty.
    return rights ? std::move(*rights) : MetadataRights();
}

void StoreRights(TFrmMain& window, TForm1& dialog) {
    RightsGroup& group = *dialog.GroupBox1;
    const MetadataRights rights = group.Rights();
    const bool stored =
        ShowingErrors(window.DialogsSeam(), &dialog, [&]() -> std::optional<Failure> {
            // Every text is checked before the settings file is opened, so a refused text writes
            // nothing at all.
            for (const RightsText& text : kRightsTexts) {
                const QString problem = RightsTextProblem(rights.*text.Field);
                if (!problem.isEmpty()) {
                    return Failure{QCoreApplication::translate("marquetta::Rights",
                                                               "The rights are not stored: %1.")
                                       .arg(problem),
                                   QString()};
                }
            }
            IniFile settings(window.SettingsFileName());
            return WriteRightsSetting(settings, rights);
        });
    // ShowRights uses setText, which also clears each field's modified flag.
    if (!stored) group.ShowRights(StoredRights(window.SettingsFileName()));
}

}  // namespace

void ConnectRightsOption(TFrmMain& window, TForm1& dialog) {
    RightsGroup& group = *dialog.GroupBox1;
    group.ShowRights(StoredRights(window.SettingsFileName()));
    for (QLineEdit* edit :
         {group.CreatorEdit, group.CopyrightEdit, group.TermsEdit, group.UrlEdit}) {
        QObject::connect(edit, &QLineEdit::editingFinished, &dialog, [&window, &dialog, edit] {
            // isModified is set only by typing, so leaving an unchanged field or pressing Return
            // twice writes nothing. Clearing it either way means the next editingFinished needs a
            // new edit.
            if (edit->isModified()) StoreRights(window, dialog);
            edit->setModified(false);
        });
    }
    // The box is shown before this connection exists, so loading it does not store it.
    QObject::connect(group.RemoveLocationBox, &QCheckBox::toggled, &dialog,
                     [&window, &dialog] { StoreRights(window, dialog); });
}

}  // namespace marquetta
