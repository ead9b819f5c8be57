#pragma once

#include <functional>

class QWidget;

namespace marquetta {

class Dialogs;

// Runs one step of an event handler. A failure it throws ends the step and is
// shown as an error message box (the message, and the detail on demand), so
// that the handler can stop where it is and the window goes on. True when the
// step ran to its end.
bool ShowingErrors(Dialogs& dialogs, QWidget* parent, const std::function<void()>& step);

}  // namespace marquetta
