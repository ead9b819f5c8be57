/*
 * Wraps a writer's cause in a translated "Cannot write" message naming the path.
 */
#include "core/image/write_failure.h"

#include <QCoreApplication>

namespace marquetta {

Failure WriteFailure(const QString& path, const QString& cause, FailureKind kind) {
    QString text = cause;
    // Lowercases a leading capital only before a lowercase letter: "Disk full" becomes "disk
    // full", "EXIF ..." keeps its capitals.
    if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
    return {QCoreApplication::translate("marquetta::Pictures", "Cannot write \"%1\": %2")
                .arg(path, text),
            QString(), kind};
}

Failure WriteFailure(const QString& path, const SafeReplace& out) {
    // SafeReplace's errno picks the kind.
    return WriteFailure(path, QString::fromStdString(out.error()),
                        FailureKindOfErrno(out.errorNumber()));
}

}  // namespace marquetta
