#pragma once

namespace marquetta {

class TFrmMain;
class TForm1;

// The batch settings dialog's format, random placement and backup naming kept
// in the window's settings file: the dialog starts with the choices the file
// holds, and the window writes the dialog's choices when it closes.
void ConnectBatchDialogSettings(TFrmMain& window, TForm1& dialog);

}  // namespace marquetta
