#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include "core/settings/ini_file.h"
#include "core/settings/layout_effects_settings.h"
#include "core/settings/recent_pictures.h"
#include "core/settings/render_tags.h"
#include "core/settings/stored_controls.h"
#include "core/settings/stored_values.h"
#include "core/settings/style_keys.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/app/layout_effects_page.h"
#include "gui/app/spin_edit.h"
#include "gui/app/string_grid.h"

namespace marquetta {

namespace {

// The folder as stored: no trailing separator, except for the root itself.
QString WithoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

QStringList ItemsOf(const QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
    return items;
}

// Checks the menu item whose tag stands for the value, as a click would
// leave it, without running the click's handler.
void CheckItemWithTag(std::initializer_list<QAction*> items, int tag) {
    for (QAction* item : items)
        if (item->data().toInt() == tag) item->setChecked(true);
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

    storedGeometry_ = ReadWindowGeometry(ini);
    storedRecentPictures_ = ReadRecentPictures(ini);
    recentPictures_ = storedRecentPictures_;
    ShowRecentPictures();
}

// The style beyond the controls. The view is drawn again when the window is
// first shown, so nothing here needs a render of its own.
void TFrmMain::RestoreStyleKeys(const IniContent& settings) {
    ApplyStyleKeys(marquetta::ReadStyleKeys(settings));
}

void TFrmMain::ApplyStyleKeys(const StoredStyleKeys& keys) {
    if (keys.FontName) {
        CBXFontNames->setCurrentIndex(
            CBXFontNames->findText(StartFontName(ItemsOf(*CBXFontNames), keys.FontName)));
    }
    if (keys.Cell) {
        HorzPlacement = keys.Cell->Horz;
        VertPlacement = keys.Cell->Vert;
        StringGrid1->SelectCell(HorzPlacement, VertPlacement);
    }
    if (keys.RenderQuality) {
        WatermarkStyle.RenderQuality = *keys.RenderQuality;
        CheckItemWithTag({MIRenderQualityLow, MIRenderQualityMedium, MIRenderQualityHigh},
                         TagOfCompositingQuality(*keys.RenderQuality));
    }
    if (keys.RenderSmoothing) {
        WatermarkStyle.RenderSmoothing = *keys.RenderSmoothing;
        CheckItemWithTag({MIRenderSmoothNone, MIRenderSmoothAAS, MIRenderSmoothHigh},
                         TagOfSmoothingMode(*keys.RenderSmoothing));
    }
    // Unchecking the box runs its handler, which leaves the fill solid.
    const RestoredTexture texture = RestoreTexture(CheckBox3->isChecked(), keys.TextureFileName);
    CheckBox3->setChecked(texture.Checked);
    if (!texture.FileName.isEmpty()) TextureFileName = texture.FileName;
}

bool TFrmMain::RestoreGeometry(const QMargins& frame) {
    if (!storedGeometry_) return false;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> areas;
    for (const QScreen* screen : screens) areas << screen->availableGeometry();
    const int holding = ScreenHolding(storedGeometry_->Client.marginsAdded(frame), areas);
    const QScreen* screen = holding >= 0 ? screens[holding] : this->screen();
    if (screen == nullptr) return false;
    const RestoredWindow restored =
        RestoreOnScreen(storedGeometry_->Client, minimumSize(), screen->availableGeometry(), frame);
    if (restored.Minimum != minimumSize()) setMinimumSize(restored.Minimum);
    setGeometry(restored.Client);
    if (storedGeometry_->Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void TFrmMain::AddSettingsWriter(std::function<void(IniWrites&)> writer) {
    settingsWriters_.push_back(std::move(writer));
}

// Every key goes into the file in one replacement, so that a crash or a full
// disk leaves the old file or the new one, never a mix. A failed write is
// reported once and the settings are dropped: the window still closes, so
// that a read-only settings file never keeps the user from leaving the
// program.
void TFrmMain::FormClose() {
    IniWrites ini(settingsFileName_);
    WriteControlKeys(ini);
    ini.WriteString(kOptionsSection, kPathKey, WithoutTrailingSeparator(LastPath));
    WriteKeptStyleKeys(ini);
    WriteRecentPictures(ini, recentPictures_, storedRecentPictures_);
    for (const auto& writer : settingsWriters_) writer(ini);
    // A window never shown has no place of its own yet.
    if (shown_) WriteWindowGeometry(ini, {normalGeometry(), isMaximized()});
    ShowingErrors(*dialogs_, this, [&] { return ini.Commit(); });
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
    RestoreStyleKeys(ini);
    TabSheet3->SetStored(ReadLayoutEffects(ini));
}

void TFrmMain::WriteStyleKeys(IniWrites& ini) const {
    WriteControlKeys(ini);
    WriteKeptStyleKeys(ini);
}

void TFrmMain::WriteControlKeys(IniWrites& ini) const {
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
}

// The style beyond the controls: font, cell, quality, smoothing, texture and
// the layout and effects.
void TFrmMain::WriteKeptStyleKeys(IniWrites& ini) const {
    marquetta::WriteStyleKeys(ini, KeptStyleKeys());
    WriteLayoutEffects(ini, TabSheet3->Stored());
}

StyleKeys TFrmMain::KeptStyleKeys() const {
    StyleKeys style;
    style.FontName = CBXFontNames->currentIndex() >= 0 ? CBXFontNames->currentText() : QString();
    style.Cell = {HorzPlacement, VertPlacement};
    style.RenderQuality = WatermarkStyle.RenderQuality;
    style.RenderSmoothing = WatermarkStyle.RenderSmoothing;
    style.TextureFileName = TextureFileName;
    return style;
}

}  // namespace marquetta
