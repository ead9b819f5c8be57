/*
 * Classifies system errors: space, quota, I/O and memory errors are transient; every other errno
 * counts as Picture.
 */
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

}  // namespace marquetta
