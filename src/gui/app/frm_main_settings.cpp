#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "core/settings/ini_file.h"
#include "core/settings/layout_effects_settings.h"
#include "core/settings/stored_controls.h"
#include "core/settings/stored_values.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/app/layout_effects_page.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

namespace {

// The folder as stored: no trailing separator, except for the root itself.
QString WithoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

}  // namespace

// The file is read once. A key it does not hold leaves its control at its
// designed start value, so that a first start shows the designed watermark on
// the canvas. A key that is there is read with the file's rules: 5 for a spin
// edit without an integer, the check box read before for a check box without
// one. Each value is set as a user would set it, so the controls' handlers run.
void TFrmMain::LoadSettings() {
    const IniContent ini = IniContent::FromFile(settingsFileName_);
    ReadStyleKeys(ini);

    // The dialogs reopen in the folder of the last run when it still exists;
    // a relative name would depend on where the program was started from.
    const QString path = ini.ReadString(kOptionsSection, kPathKey, QString());
    if (QDir::isAbsolutePath(path) && QFileInfo(path).isDir()) LastPath = path;
    if (!LastPath.isEmpty()) {
        OpenDialog1.InitialDir = LastPath;
        SaveDialog1.InitialDir = LastPath;
    }
}

// Every key goes into the file in one replacement, so that a crash or a full
// disk leaves the old file or the new one, never a mix. A failed write is
// reported once and the settings are dropped: the window still closes, so
// that a read-only settings file never keeps the user from leaving the
// program.
void TFrmMain::FormClose() {
    IniWrites ini(settingsFileName_);
    WriteStyleKeys(ini);
    ini.WriteString(kOptionsSection, kPathKey, WithoutTrailingSeparator(LastPath));
    ShowingErrors(*dialogs_, this, [&] { ini.Commit(); });
}

// A style file loaded later holds all of the style, so a key it lacks takes
// its start value rather than keeping what the previous style set.
void TFrmMain::ReadStyleKeys(const IniContent& ini) {
    bool previousChecked = false;
    for (const StoredControl& stored : marquetta::StoredControls()) {
        QWidget* control = storedControls_[static_cast<std::size_t>(stored.Id)];
        if (auto* spin = qobject_cast<TSpinEdit*>(control)) {
            spin->SetValue(ReadSpinEditValue(ini, stored).value_or(stored.StartValue));
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->setChecked(
                ReadCheckBoxValue(ini, stored, previousChecked).value_or(stored.StartValue != 0));
            previousChecked = box->isChecked();
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(ReadEditFieldValue(ini, stored).value_or(stored.StartString()));
        }
    }
    TabSheet3->SetStored(ReadLayoutEffects(ini));
}

void TFrmMain::WriteStyleKeys(IniWrites& ini) const {
    for (const StoredControl& stored : marquetta::StoredControls()) {
        const QWidget* control = storedControls_[static_cast<std::size_t>(stored.Id)];
        const QString key = stored.KeyName();
        if (const auto* spin = qobject_cast<const TSpinEdit*>(control)) {
            ini.WriteInteger(kOptionsSection, key, spin->Value());
        } else if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
            ini.WriteBool(kOptionsSection, key, box->isChecked());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
            ini.WriteString(kOptionsSection, key, edit->text());
        }
    }
    WriteLayoutEffects(ini, TabSheet3->Stored());
}

}  // namespace marquetta
