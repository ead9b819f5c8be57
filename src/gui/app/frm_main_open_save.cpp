#include <QPushButton>

#include "core/export/picture_exports.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"

namespace marquetta {

namespace {

void Show(Dialogs& dialogs, QWidget* parent, const UserMessage& message, const QString& detail) {
    dialogs.Message(parent, message.Kind, message.Text, detail);
}

}  // namespace

void TFrmMain::Button1Click() {
    const QStringList files = dialogs_->OpenFiles(this, OpenDialog1);
    if (files.isEmpty()) return;
    ShowingErrors(*dialogs_, this, [&] { OpenWorkingPicture(files.first()); });
}

void TFrmMain::Button2Click() {
    // SourceBitmap is null only while the window has neither opened a picture
    // nor made its first canvas (it is made when the window is first shown):
    // the view then holds no picture either.
    if (SourceBitmap.isNull() || ViewPicture().isNull()) {
        dialogs_->Message(this, MessageKind::Information, QStringLiteral("Nothing to save."));
        return;
    }
    const std::optional<SaveChoice> choice = dialogs_->SaveFile(this, SaveDialog1);
    if (!choice) return;
    SaveDialog1.FilterIndex = choice->FilterIndex;
    SaveDialog1.FileName = choice->FileName;

    // The stamped picture at its own size, whatever the view's display mode.
    const QImage& picture = ViewPicture();
    const QString& fileName = choice->FileName;
    ShowingErrors(*dialogs_, this, [&] {
        switch (choice->FilterIndex) {
            case 1:
            case 2:
                ExportJpeg(picture, fileName);
                break;
            case 3:
                ExportBmp(picture, fileName);
                break;
            case 4:
                if (const ExportOutcome outcome = ExportPng(picture, fileName); !outcome.Written)
                    Show(*dialogs_, this, PngFailureMessage(), outcome.Detail);
                break;
            case 5: {
                const PdfExportOutcome outcome = ExportPdf(picture, fileName, false);
                if (const std::optional<UserMessage> message =
                        PdfResultMessage(outcome.ResultCode, false))
                    Show(*dialogs_, this, *message, outcome.Detail);
                break;
            }
            default:
                break;
        }
    });
}

}  // namespace marquetta
