#pragma once

#include <QStringList>

namespace marquetta {

class TFrmMain;

// The files the program was started with, "marquetta FILE...", as a file
// manager's "Open with" passes them (the desktop entry's %F): every argument
// after the program's name that the toolkit left, by its bytes, made absolute
// against the current folder.
QStringList StartupFiles(int argc, const char* const* argv);

// Opens what the window was started with: every picture among `paths` (a
// folder gives its pictures, as a drop on the list does) is added to the
// picture list, and the first of them opens in the view. A path that is no
// picture the window takes now (no such file, another format, one of the
// further formats while "Also take ..." is off) is named in one warning with
// its cause; the others open all the same.
void OpenStartupFiles(TFrmMain& window, const QStringList& paths);

}  // namespace marquetta
