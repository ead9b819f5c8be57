#pragma once

#include <QString>

namespace marquetta {

// Where the open and save dialogs and the picture list start before the user
// has chosen a folder: the program's own folder for a portable copy (a
// writable folder that is not an installed tree); otherwise, for an installed
// program or one whose folder cannot be written, the user's pictures folder
// when it exists, else their home.
QString DialogStartFolder(const QString& programFolder);

}  // namespace marquetta
