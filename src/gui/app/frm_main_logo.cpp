/*
 * Asks for a logo file, hands the first chosen path to the effects page, then loads it through the
 * logo cache and shows any problem text it reports as an error.
 */
#include "gui/app/frm_main.h"
#include "gui/app/layout_effects_page.h"

namespace marquetta {

void TFrmMain::ChooseLogoClick() {
    FileDialogRequest request;
    request.Title = tr("Choose the logo");
    request.InitialDir = LastPath;
    request.Filter = tr("Logos (*.png, *.svg)|*.png;*.svg;*.svgz|All files (*)|*");
    const QStringList files = dialogs_->OpenFiles(this, request);
    if (files.isEmpty()) return;
    TabSheet3->SetLogoFile(files.first());
    const std::shared_ptr<const LogoPicture> logo = logoCache_.Get(files.first());
    if (!logo->Problem().isEmpty()) dialogs_->Message(this, MessageKind::Error, logo->Problem());
}

}  // namespace marquetta
