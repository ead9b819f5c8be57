#pragma once

#include <functional>
#include <optional>

#include "core/errors.h"

class QWidget;

namespace marquetta {

class Dialogs;

// Runs one step of an event handler. The failure it returns, or a shortage of
// memory a library throws, is shown as an error message box (the message, and
// the detail on demand), so that the handler can stop where it is and the
// window goes on. True when the step ran to its end without a failure.
bool ShowingErrors(Dialogs& dialogs, QWidget* parent,
                   const std::function<std::optional<Failure>()>& step);

}  // namespace marquetta
