#pragma once

namespace marquetta {

class TFrmMain;
class TForm1;

// Connects the batch settings' "Keep metadata" box to the settings file and to
// the window: the box starts as the file says, every change is written to the
// file at once (the window's own values are written when it closes, but this
// one belongs to the dialog), and the window's "Save image as ..." asks the
// box as the batch run does.
void ConnectKeepMetadataOption(TFrmMain& window, TForm1& dialog);

}  // namespace marquetta
