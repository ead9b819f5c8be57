#pragma once

namespace marquetta {

class TFrmMain;
class TForm1;

// Shows the settings file's resize in the batch settings dialog and stores
// every change of it at once, as the window stores its own controls; the
// window's save shrinks by it too when its "Resized" box is checked.
void ConnectResizeOption(TFrmMain& window, TForm1& dialog);

}  // namespace marquetta
