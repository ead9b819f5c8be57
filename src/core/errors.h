#pragma once

#include <QString>

namespace marquetta {

// Where a failure came from, for whoever decides whether to try again: the
// picture itself fails the same way every time (it cannot be decoded, it is
// refused, damaged, or its result cannot take its name), while a transient
// failure came from the machine at the time (no space left, an I/O error,
// not enough memory) and a later run may succeed.
enum class FailureKind { Picture, Transient };

// The kind of a failure whose cause is the system error `err`.
FailureKind FailureKindOfErrno(int err);

// A failure the user must be told about, as a value: what to tell the user
// (naming the file), when known the cause in detail (what a message box shows
// on demand), and whether a retry could mend it.
struct Failure {
    QString Message;
    QString Detail;
    FailureKind Kind = FailureKind::Picture;

    // The message and the detail as one line.
    QString Text() const {
        return Detail.isEmpty() ? Message : Message + QLatin1Char(' ') + Detail;
    }
};

}  // namespace marquetta
