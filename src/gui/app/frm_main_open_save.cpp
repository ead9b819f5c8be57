#include <QCheckBox>
#include <QPushButton>

#include "core/batch/output_formats.h"
#include "core/image/file_name_rules.h"
#include "core/watermark/fitted_stamp.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"

namespace marquetta {

// The source's metadata belongs to the saved picture only while the view
// shows that picture: a blank canvas is no photo of the source's.
PictureMetadata TFrmMain::SaveMetadata() const {
    return MetadataForResult(SourcePictureMetadata, SaveMetadataChoice());
}

MetadataChoice TFrmMain::SaveMetadataChoice() const {
    const bool keep = !ClearBackground && (!KeepMetadataRequested || KeepMetadataRequested());
    return keep ? MetadataChoice::Keep : MetadataChoice::Strip;
}

void TFrmMain::Button1Click() {
    const QStringList files = dialogs_->OpenFiles(this, OpenDialog1);
    if (files.isEmpty()) return;
    ShowingErrors(*dialogs_, this, [&] { return OpenWorkingPicture(files.first()); });
}

void TFrmMain::Button2Click() {
    // SourceBitmap is null only while the window has neither opened a picture
    // nor made its first canvas (it is made when the window is first shown):
    // the view then holds no picture either.
    if (SourceBitmap.isNull() || ViewPicture().isNull()) {
        dialogs_->Message(this, MessageKind::Information, tr("Nothing to save."));
        return;
    }
    const std::optional<SaveChoice> choice = dialogs_->SaveFile(this, SaveDialog1);
    if (!choice) return;
    SaveDialog1.FilterIndex = choice->FilterIndex;
    SaveDialog1.FileName = choice->FileName;

    // The stamped picture at its own size, whatever the view's display mode,
    // or drawn anew on the picture shrunk as asked.
    const FitBox box =
        CheckBoxSaveResized->isChecked() && SaveResizeBox ? SaveResizeBox() : FitBox();
    const std::optional<QImage> shrunk =
        StampedFitted(SourceBitmap, box, WatermarkStyle, drawnSettings_, VariableSource());
    const QImage& picture = shrunk ? *shrunk : ViewPicture();
    const QString& fileName = choice->FileName;
    const OutputFormat* format = FindOutputFormat(choice->FilterIndex - 1);
    if (format == nullptr) return;
    // The name the writer gave the file; the PDF says its own word. The user
    // chose the name, so a link there is followed to the file it names. WebP
    // and AVIF take the quality the batch settings show.
    const int quality = findChild<PicturesPage*>()->BatchSettings()->OutputQuality();
    QString written;
    ShowingErrors(*dialogs_, this, [&]() -> std::optional<Failure> {
        const WriteOutcome outcome = format->Write(picture, fileName, false, QString(),
                                                   SaveMetadata(), LinkPolicy(), quality);
        if (outcome.Problem)
            dialogs_->Message(this, MessageKind::Error, outcome.Problem->Message,
                              outcome.Problem->Detail);
        else if (outcome.Note)
            dialogs_->Message(this, outcome.Note->Kind, outcome.Note->Text, QString());
        else if (format->Format != BatchFormat::Pdf)
            written = ChangeFileExt(fileName, QLatin1String(format->Extension));
        return std::nullopt;
    });
    if (!written.isEmpty()) ShowSavedNote(written);
}

}  // namespace marquetta
