/*
 * Computes the size, the smallest size and the frame position of a top-level window on one screen
 * area, from its client size, frame margins and free area.
 */
#include "gui/app/window_fit.h"

#include <QtGlobal>

namespace marquetta {

WindowFit FitWindow(QSize designed, QSize minimum, const QRect& available, const QMargins& frame) {
    const QSize room =
        (available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
            .expandedTo(QSize(1, 1));
    WindowFit fit;
    fit.Minimum = minimum.boundedTo(room);
    // The minimum wins over the designed size: designed 300x200 with minimum 400x100 gives 400x200
    // in a large room.
    fit.Size = designed.boundedTo(room).expandedTo(fit.Minimum);
    QRect outer(QPoint(0, 0), fit.Size.grownBy(frame));
    outer.moveCenter(available.center());
    // An odd difference rounds the centre towards the top-left; never past it.
    outer.moveTopLeft(
        QPoint(qMax(outer.left(), available.left()), qMax(outer.top(), available.top())));
    fit.FramePosition = outer.topLeft();
    return fit;
}

std::optional<WindowFit> RefitWhenFramed(const QRect& client, QSize minimum, const QRect& available,
                                         const QMargins& frame) {
    if (available.contains(client.marginsAdded(frame))) return std::nullopt;
    return FitWindow(client.size(), minimum, available, frame);
}

}  // namespace marquetta
