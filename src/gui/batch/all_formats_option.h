#pragma once

namespace marquetta {

class TFrmMain;
class TForm1;

// Shows the settings file's choice to take PNG, TIFF, WebP, HEIC and AVIF
// pictures in the batch settings dialog and stores every change of it at
// once; folders, drops and the run read it from the file when they need it.
void ConnectAllFormatsOption(TFrmMain& window, TForm1& dialog);

}  // namespace marquetta
