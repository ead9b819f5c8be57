#pragma once

namespace marquetta {

class TFrmMain;
class TForm1;

// Shows the settings file's "Results:" choice in the batch settings dialog
// and stores every change of it at once; the choose button asks for the
// folder through the window's dialogs. The batch run reads the dialog.
void ConnectResultsFolderOption(TFrmMain& window, TForm1& dialog);

}  // namespace marquetta
