#pragma once

#include <QIcon>

namespace marquetta {

// The name the desktop knows the program by: its desktop entry, AppStream
// component and icon are all called this.
inline constexpr char kDesktopId[] = "org.example.marquetta";

// The icon of the desktop theme when one is installed, otherwise the copy
// built into the program.
QIcon ApplicationIcon();

// Names the application for the desktop (its windows belong to the desktop
// entry) and for the per-user folders, and gives every window the icon.
// Call once, right after the application object is made.
void SetApplicationIdentity();

}  // namespace marquetta
