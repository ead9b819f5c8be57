#include "core/image/picture_decoders.h"
#include "gui/app/frm_main.h"

namespace marquetta {

void TFrmMain::LoadWorkingPicture(const QString& fileName) {
    // The render that follows every load copies SourceBitmap into the view, so
    // the view is not given a copy of its own here.
    SourceBitmap = LoadPicture(fileName);
}

}  // namespace marquetta
