/*
 * Runs a step and shows any failure as an error message: a returned Failure with its message and
 * detail, lack of memory as a fixed translated text, or another standard exception as its what()
 * text. The result is true only when the step returned no failure.
 */
#include "gui/app/error_boundary.h"

#include <QCoreApplication>
#include <exception>
#include <new>

#include "core/errors.h"
#include "gui/app/dialogs.h"

namespace marquetta {

bool ShowingErrors(Dialogs& dialogs, QWidget* parent,
                   const std::function<std::optional<Failure>()>& step) {
    try {
        const std::optional<Failure> failure = step();
        if (!failure) return true;
        dialogs.Message(parent, MessageKind::Error, failure->Message, failure->Detail);
    } catch (const std::bad_alloc&) {
        dialogs.Message(
            parent, MessageKind::Error,
            QCoreApplication::translate("marquetta::ErrorBoundary", "Not enough memory."));
    } catch (const std::exception& error) {
        dialogs.Message(parent, MessageKind::Error, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

}  // namespace marquetta
