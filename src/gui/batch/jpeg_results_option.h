#pragma once

namespace marquetta {

class TFrmMain;
class TForm1;

// Shows the settings file's "JPEG results" in the batch settings dialog and
// stores every change of it at once, as the window stores its own controls.
void ConnectJpegResultsOption(TFrmMain& window, TForm1& dialog);

}  // namespace marquetta
