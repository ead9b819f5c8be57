#pragma once

#include <QString>
#include <QStringList>

namespace marquetta {

// The font names the window offers: every installed family once (a foundry
// suffix such as " [urw]" dropped), without the generic aliases that name no
// installed family, plus the entry "Default", sorted by name without regard to
// case.
QStringList InstalledFontNames();

// The entry to select at start: "Arial" when it is installed, else the family
// the system's font configuration draws in its place, else none (empty).
QString PreferredFontName(const QStringList& names);

}  // namespace marquetta
