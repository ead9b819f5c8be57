#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/settings/render_tags.h"
#include "core/watermark/render_watermark.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/app/layout_effects_page.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

void TFrmMain::BtnApplyClick() {
    BatchMode = false;
    NoteStyleChange();
    CaptureStyle();
    // The view shows a failed render as it is, without a message: no text for
    // a font that is not installed, only the outline for a texture that cannot
    // be read. Only the batch run turns the failure into a failed file.
    static_cast<void>(RenderWatermark());
}

void TFrmMain::CaptureStyle() {
    WatermarkStyle.WatermarkText = EdtString->text();
    WatermarkStyle.BorderSize = static_cast<float>(UDBorderSize->Value());
    WatermarkStyle.FontName =
        CBXFontNames->currentIndex() >= 0 ? CBXFontNames->currentText() : QString();
    WatermarkStyle.FontSize = static_cast<float>(UDFontSize->Value());
    WatermarkStyle.BorderColor = MakeArgb(UDBorderAlpha->Value(), UDBorderRed->Value(),
                                          UDBorderGreen->Value(), UDBorderBlue->Value());
    WatermarkStyle.InnerColor = MakeArgb(UDInnerAlpha->Value(), UDInnerRed->Value(),
                                         UDInnerGreen->Value(), UDInnerBlue->Value());
    WatermarkStyle.BackgroundColor =
        MakeArgb(255, SpinEdit2->Value(), SpinEdit3->Value(), SpinEdit4->Value());
}

TFrmMain::Drawing TFrmMain::ReadDrawing() {
    Drawing drawing;
    RenderSettings& settings = drawing.Settings;
    settings.OffsetX = SpinEdit1->Value();
    settings.OffsetY = SpinEdit5->Value();
    settings.Angle = SpinEdit6->Value();
    settings.MousePlacement = CheckBox2->isChecked();
    drawing.AtRandomPlace = !settings.MousePlacement && BatchMode && RandomPlacementRequested &&
                            RandomPlacementRequested();
    if (drawing.AtRandomPlace) {
        MoveCellQuietly(DrawRandomPlacement(*random_));
    }
    settings.HorzPlacement = HorzPlacement;
    settings.VertPlacement = VertPlacement;
    settings.ClearBackground = ClearBackground;
    settings.TextureFileName = TextureFileName;
    if (TextureFileName.isEmpty()) {
        textureCache_.Clear();
    } else {
        Result<std::shared_ptr<const QImage>> texture = textureCache_.Get(TextureFileName);
        if (texture) {
            settings.Texture = std::move(*texture);
        } else {
            drawing.TextureFailure =
                Failure{tr("The texture cannot be used: %1").arg(texture.Problem().Message),
                        texture.Problem().Detail};
        }
    }
    settings.Effects = CurrentEffects();
    settings.Logo = logoCache_.Get(settings.Effects.LogoFile);
    return drawing;
}

std::optional<Failure> TFrmMain::RenderWatermark() {
    const Drawing drawing = ReadDrawing();
    // The captured style keeps the text as written; the render gets it filled
    // in for the working picture.
    marquetta::WatermarkStyle style = WatermarkStyle;
    RenderSettings settings = drawing.Settings;
    PrepareWatermarkText(style, settings, VariableSource());
    const std::optional<Failure> renderFailure =
        marquetta::RenderWatermark(SourceBitmap, Image1->MutablePicture(), style, settings);
    ShowRendered(drawing);
    // Why the texture is missing says more than the render's own failure.
    return drawing.TextureFailure ? drawing.TextureFailure : renderFailure;
}

void TFrmMain::ShowStamped(const QImage& picture, const Drawing& drawing) {
    Image1->MutablePicture() = picture;
    ShowRendered(drawing);
}

void TFrmMain::ShowRendered(const Drawing& drawing) {
    TabSheet3->ShowUnknownVariables(UnknownVariables(), LblUnknownVariables);
    const std::shared_ptr<const LogoPicture>& logo = drawing.Settings.Logo;
    TabSheet3->ShowLogoProblem(logo ? logo->Problem() : QString());
    // The stamp record is of the style as set, its text as written.
    drawnSettings_ = drawing.Settings;
    ScrollBarsUnlessBlank();
    Image1->PictureChanged();
    Q_EMIT Rendered();
}

void TFrmMain::EdtStringChange() {
    BtnApply->click();
}

void TFrmMain::CompQualityClick(QAction* sender) {
    WatermarkStyle.RenderQuality = CompositingQualityFromTag(sender->data().toInt());
    BtnApply->click();
}

void TFrmMain::SmoothClick(QAction* sender) {
    WatermarkStyle.RenderSmoothing = SmoothingModeFromTag(sender->data().toInt());
    BtnApply->click();
}

void TFrmMain::CheckBox3Click() {
    Button4->setEnabled(CheckBox3->isChecked());
    TextureFileName.clear();
    BtnApply->click();
}

void TFrmMain::Button4Click() {
    const QStringList files = dialogs_->OpenFiles(this, OpenDialog1);
    if (files.isEmpty()) return;
    TextureFileName = files.first();
    BtnApply->click();
}

}  // namespace marquetta
