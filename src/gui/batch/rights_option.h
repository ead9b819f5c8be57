#pragma once

namespace marquetta {

class TFrmMain;
class TForm1;

// Shows the settings file's rights in the batch settings dialog and stores
// each change at once: a text when its field is left or Return is pressed,
// "Remove location" when it is toggled. A text that cannot be stored
// (RightsTextProblem) is refused with a message and the field shows the
// stored text again. A settings file whose rights cannot be used leaves the
// fields empty; the run tells why.
void ConnectRightsOption(TFrmMain& window, TForm1& dialog);

}  // namespace marquetta
