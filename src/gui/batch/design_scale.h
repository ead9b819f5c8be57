#pragma once

#include <QWidget>
#include <QtMath>

namespace marquetta {

// The batch windows are designed at 120 pixels per inch, like the main window,
// and scale to the screen they are shown on.
inline int DesignScaled(const QWidget* widget, int designPixels) {
    return qRound(designPixels * widget->logicalDpiX() / 120.0);
}

}  // namespace marquetta
