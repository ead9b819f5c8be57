#pragma once

#include <QString>

#include "core/errors.h"
#include "core/image/safe_replace.h"

namespace marquetta {

// The failure of a writer: "Cannot write "path": cause", the cause starting in
// lower case where it is a sentence of its own.
Failure WriteFailure(const QString& path, const QString& cause,
                     FailureKind kind = FailureKind::Picture);

// The replacement's failure, a full disk or an I/O error told as transient.
Failure WriteFailure(const QString& path, const SafeReplace& out);

}  // namespace marquetta
