#include <QPushButton>

#include "core/image/file_name_rules.h"
#include "core/image/picture_decoders.h"
#include "gui/app/frm_main.h"

namespace marquetta {

void TFrmMain::LoadWorkingPicture(const QString& fileName) {
    // The render that follows every load copies SourceBitmap into the view, so
    // the view is not given a copy of its own here.
    SourceBitmap = LoadPicture(fileName);
}

void TFrmMain::UseWorkingPicture(QImage picture) {
    SourceBitmap = std::move(picture);
}

void TFrmMain::OpenWorkingPicture(const QString& fileName) {
    LoadWorkingPicture(fileName);
    // One pass over the placeholders: a "%" in the file name stays as it is.
    setWindowTitle(QStringLiteral("Marquetta (%1 - %2x%3)")
                       .arg(ExtractFileName(fileName), QString::number(SourceBitmap.width()),
                            QString::number(SourceBitmap.height())));
    ClearBackground = false;
    BtnApply->click();
}

}  // namespace marquetta
