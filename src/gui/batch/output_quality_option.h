#pragma once

namespace marquetta {

class TFrmMain;
class TForm1;

// Shows the settings file's quality of WebP and AVIF results in the batch
// settings dialog and stores every change of it at once, as the window
// stores its own controls. The batch run and "Save image as ..." take the
// dialog's value.
void ConnectOutputQualityOption(TFrmMain& window, TForm1& dialog);

}  // namespace marquetta
