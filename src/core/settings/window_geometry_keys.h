#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

#include "core/settings/ini_file.h"

namespace marquetta {

// Where the main window was and how large, kept in the "Options" section:
//
//   WindowLeft, WindowTop, WindowWidth, WindowHeight   the client area of the
//                                                      window's normal state
//   WindowMaximized=0|1
//
// in the desktop's coordinates (not device pixels).
struct WindowGeometry {
    QRect Client;
    bool Maximized = false;
};

// Nothing unless the file holds all four numbers with a positive width and
// height; values beyond any screen are cut to a sane size, so the arithmetic
// of the fit never overflows.
std::optional<WindowGeometry> ReadWindowGeometry(const IniContent& settings);
void WriteWindowGeometry(IniWrites& settings, const WindowGeometry& geometry);

// The screen a stored window belongs to: the index of the free area among
// `screens` that holds the largest part of `frame`, or -1 when none holds any
// of it (the screen it was on is gone).
int ScreenHolding(const QRect& frame, const QList<QRect>& screens);

// A restored window on a screen's free area `available`, `frame` being what
// the window manager draws around the client area.
struct RestoredWindow {
    QSize Minimum;
    QRect Client;
};

// The stored client area shrunk to what the free area can hold with the
// frame, and moved as little as needed to bring the whole frame onto it. The
// window's smallest size shrinks too when the screen is smaller still.
RestoredWindow RestoreOnScreen(const QRect& client, QSize minimum, const QRect& available,
                               const QMargins& frame);

}  // namespace marquetta
