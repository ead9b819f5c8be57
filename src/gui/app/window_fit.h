#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace marquetta {

// Where a top-level window opens and how small it may get.
struct WindowFit {
    QSize Minimum;
    // The client area, without the frame.
    QSize Size;
    // The frame's top-left corner.
    QPoint FramePosition;
};

// Fits a window of the client size `designed` and the smallest client size
// `minimum` into a screen's free area `available`, `frame` being what the
// window manager draws around the client area. The designed size stays where
// it fits; otherwise the window shrinks to the free area, and so does its
// smallest size, so that no part of it opens off the screen. The frame is
// centred on the free area.
WindowFit FitWindow(QSize designed, QSize minimum, const QRect& available, const QMargins& frame);

// A window is often shown before the window manager has framed it (X11 adds
// the title bar after mapping), so it was fitted without its frame. Once the
// frame is known: none when the framed window lies whole in `available`,
// else the fit of its client size with that frame.
std::optional<WindowFit> RefitWhenFramed(const QRect& client, QSize minimum, const QRect& available,
                                         const QMargins& frame);

}  // namespace marquetta
