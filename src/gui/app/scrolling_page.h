#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace marquetta {

// Fills `page` with a frameless area that scrolls up and down only and
// returns the column its controls go into: a page taller than the window
// scrolls, and one that would need sideways scrolling is a page that does not
// fit its texts.
QVBoxLayout* ScrollingColumn(QWidget* page);

}  // namespace marquetta
