#include <QFileInfo>
#include <QPushButton>

#include "core/errors.h"
#include "core/image/picture_file.h"
#include "core/native_path.h"
#include "core/settings/layout_effects_settings.h"
#include "core/settings/stored_controls.h"
#include "core/watermark/relative_size.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/app/layout_effects_page.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

namespace {

const QString kStyleSuffix = QStringLiteral("ini");

// True when the file holds at least one key of the style: anything else is
// not a style, and loading it would silently reset every control.
bool HoldsStyleKeys(const IniContent& ini) {
    for (const StoredControl& stored : marquetta::StoredControls()) {
        if (ini.ValueExists(kOptionsSection, stored.KeyName())) return true;
    }
    return false;
}

}  // namespace

QWidget* TFrmMain::BuildEffectsPage() {
    TabSheet3 = new LayoutEffectsPage;
    StyleDialog.Filter = tr("Marquetta style (*.ini)|*.ini");
    connect(TabSheet3, &LayoutEffectsPage::Changed, this, &TFrmMain::EffectsChange);
    connect(TabSheet3->SaveStyleButton(), &QPushButton::clicked, this, &TFrmMain::SaveStyleClick);
    connect(TabSheet3->LoadStyleButton(), &QPushButton::clicked, this, &TFrmMain::LoadStyleClick);
    connect(TabSheet3->ChooseLogoButton(), &QPushButton::clicked, this, &TFrmMain::ChooseLogoClick);
    return TabSheet3;
}

// Like the controls of the first page, every change redraws through the
// apply funnel. While the size relative to the picture decides the font
// size, the size field has no say.
void TFrmMain::EffectsChange() {
    UDFontSize->setEnabled(!RelativeSizeApplies(CurrentEffects().RelativeSizePercent));
    BtnApply->click();
}

LayoutEffects TFrmMain::CurrentEffects() const {
    return TabSheet3->Effects();
}

TextVariableSource TFrmMain::VariableSource() const {
    TextVariableSource source;
    source.PictureSize = SourceBitmap.size();
    source.Position = BatchPosition;
    if (!ClearBackground) {
        source.FileName = SourceFileName;
        source.Metadata = SourcePictureMetadata;
    }
    return source;
}

QStringList TFrmMain::UnknownVariables() const {
    const LayoutEffects effects = CurrentEffects();
    if (!effects.ExpandVariables) return {};
    return UnknownTextVariables(WatermarkTextTemplate(WatermarkStyle, effects));
}

// The style file gets exactly the keys the settings file keeps of the style,
// written by the same code; keys of its own that a chosen file already holds
// (the folder, when it is the settings file itself) stay as they are.
void TFrmMain::SaveStyleClick() {
    FileDialogRequest request = StyleDialog;
    request.Title = tr("Save style");
    const std::optional<SaveChoice> choice = dialogs_->SaveFile(this, request);
    if (!choice) return;
    QString fileName = choice->FileName;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QLatin1Char('.') + kStyleSuffix;
    ShowingErrors(*dialogs_, this, [&] {
        IniWrites ini(fileName);
        WriteStyleKeys(ini);
        return ini.Commit();
    });
    StyleDialog.InitialDir = QFileInfo(fileName).absolutePath();
    StyleDialog.FileName = fileName;
}

void TFrmMain::LoadStyleClick() {
    FileDialogRequest request = StyleDialog;
    request.Title = tr("Load style");
    request.MultiSelect = false;
    const QStringList files = dialogs_->OpenFiles(this, request);
    if (files.isEmpty()) return;
    const QString& fileName = files.first();
    StyleDialog.InitialDir = QFileInfo(fileName).absolutePath();
    ShowingErrors(*dialogs_, this, [&]() -> std::optional<Failure> {
        if (!IsRegularFile(fileName)) {
            return Failure{tr("The style file %1 does not exist.").arg(quotedPath(fileName)),
                           QString()};
        }
        if (!QFileInfo(fileName).isReadable()) {
            return Failure{tr("The style file %1 cannot be read.").arg(quotedPath(fileName)),
                           QString()};
        }
        const IniContent ini = IniContent::FromFile(fileName);
        if (!HoldsStyleKeys(ini)) {
            return Failure{tr("%1 is not a Marquetta style: it holds none of the style's "
                              "settings (section [Options]).")
                               .arg(quotedPath(fileName)),
                           QString()};
        }
        ReadStyleKeys(ini);
        return std::nullopt;
    });
}

}  // namespace marquetta
