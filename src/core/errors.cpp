#include "core/errors.h"

#include <cerrno>

namespace marquetta {

FailureKind FailureKindOfErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EIO:
        case ENOMEM:
            return FailureKind::Transient;
        default:
            return FailureKind::Picture;
    }
}

UserError::UserError(const QString& message, const QString& detail, FailureKind kind)
    : std::runtime_error(message.toStdString()), message_(message), detail_(detail), kind_(kind) {}

}  // namespace marquetta
