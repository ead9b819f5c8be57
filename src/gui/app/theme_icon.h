#pragma once

#include <QIcon>
#include <QStyle>
#include <QWidget>

namespace marquetta {

// The desktop theme's icon of that name, or the style's own picture where the
// theme has none (as on a bare X server).
inline QIcon ThemeIcon(const QWidget* widget, const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QLatin1String(name), widget->style()->standardIcon(fallback));
}

}  // namespace marquetta
