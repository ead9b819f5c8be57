#include "core/errors.h"

namespace marquetta {

UserError::UserError(const QString& message, const QString& detail)
    : std::runtime_error(message.toStdString()), message_(message), detail_(detail) {}

}  // namespace marquetta
