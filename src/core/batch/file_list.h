#pragma once

#include <QByteArray>
#include <QStringList>

namespace marquetta {

// The paths of a list file (as `find` writes one): one per line, or separated
// by NUL bytes when `nulSeparated` (as `find -print0` writes). Each path is
// kept as the bytes given, a relative one is left relative to the current
// folder; empty entries are skipped, and in the line form a carriage return
// ending a line is dropped, so a list saved with CRLF line ends reads as meant.
QStringList ParseFileList(const QByteArray& bytes, bool nulSeparated);

}  // namespace marquetta
