#include <QPushButton>
#include <QScrollArea>

#include "core/image/file_name_rules.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_file.h"
#include "core/view/view_zoom.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/app/spin_edit.h"

namespace marquetta {

std::optional<Failure> TFrmMain::LoadWorkingPicture(const QString& fileName) {
    // The render that follows every load copies SourceBitmap into the view, so
    // the view is not given a copy of its own here.
    // The further formats open when the settings ask for them; a picture's
    // transparent parts are laid over the background colour of the controls.
    const QRgb background = qRgb(SpinEdit2->Value(), SpinEdit3->Value(), SpinEdit4->Value());
    Result<DecodedPicture> decoded =
        LoadDecodedPicture(fileName, {PictureInputsSetting(), background});
    if (!decoded) return decoded.Problem();
    SourceBitmap = std::move(decoded->Pixels);
    SourcePictureMetadata = std::move(decoded->Metadata);
    SourcePictureDamage = std::move(decoded->Damage);
    SourceFileName = fileName;
    return std::nullopt;
}

void TFrmMain::UseWorkingPicture(DecodedPicture picture, const QString& fileName) {
    SourceFileName = fileName;
    SourceBitmap = std::move(picture.Pixels);
    SourcePictureMetadata = std::move(picture.Metadata);
    SourcePictureDamage = std::move(picture.Damage);
}

std::optional<Failure> TFrmMain::OpenWorkingPicture(const QString& fileName) {
    if (std::optional<Failure> failure = LoadWorkingPicture(fileName)) return failure;
    // One pass over the placeholders: a "%" in the file name stays as it is.
    setWindowTitle(tr("Marquetta (%1 - %2x%3)")
                       .arg(ExtractFileName(fileName), QString::number(SourceBitmap.width()),
                            QString::number(SourceBitmap.height())));
    ClearBackground = false;
    NoteRecentPicture(fileName);
    // A new picture is shown whole, its shape kept; "Fit to Window", when
    // checked, still stretches it.
    Image1->SetZoom(FitZoom(SourceBitmap.size(), ScrollBox1->maximumViewportSize()));
    ShowZoom();
    BtnApply->click();
    // Told after the render, so that the user sees what the damage did.
    if (!SourcePictureDamage.isEmpty()) {
        dialogs_->Message(this, MessageKind::Warning,
                          tr("%1 is damaged: %2. It opened as far as it could be "
                             "read; the rest of the picture may be grey or garbled.")
                              .arg(quotedPath(fileName), SourcePictureDamage));
    }
    return std::nullopt;
}

}  // namespace marquetta
