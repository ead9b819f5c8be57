/*
 * Turns left-button presses, moves and releases on one control into drag callbacks. The Pressed
 * handler decides whether a press is followed. A move counts only once it has gone the platform's
 * drag distance from the press point. After that, Dragged gets the point kept inside the control,
 * the optional Moved gets the raw point, and Released ends the drag. The filter is the control's
 * child.
 */
#include "gui/app/mark_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace marquetta {

// QRect right() and bottom() are the last pixel inside. Example: in a 200×100 rect at the origin,
// (250, -5) becomes (199, 0).
QPoint KeptInside(QPoint at, const QRect& rect) {
    return {std::clamp(at.x(), rect.left(), rect.right()),
            std::clamp(at.y(), rect.top(), rect.bottom())};
}

MarkDrag::MarkDrag(QWidget* control, Handlers handlers)
    : QObject(control), control_(control), handlers_(std::move(handlers)) {
    control_->installEventFilter(this);
}

bool MarkDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            // Other buttons, and a second press while following, are ignored.
            if (press->button() != Qt::LeftButton || following_) return false;
            // Dragging stays off until the mouse has moved far enough.
            following_ = handlers_.Pressed();
            dragging_ = false;
            pressedAt_ = press->position().toPoint();
            // Not consumed, so the control still sees the press.
            return false;
        }
        case QEvent::MouseMove: {
            if (!following_) return false;
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Example: with a drag distance of 10, a press at (10, 10) and a move to (13, 14) give
            // 3 + 4 = 7, which does not yet count.
            if (!dragging_ &&
                (at - pressedAt_).manhattanLength() < QApplication::startDragDistance())
                return false;
            // Once set, every later move counts, even back near the press point.
            dragging_ = true;
            // Beyond the control the mark would leave the picture.
            handlers_.Dragged(KeptInside(at, control_->rect()));
            if (handlers_.Moved) handlers_.Moved(at);
            // The move is consumed, so the control does not handle it.
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!following_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            following_ = false;
            dragging_ = false;
            handlers_.Released();
            // Not consumed, so the control still sees the release.
            return false;
        }
        default:
            return false;
    }
}

}  // namespace marquetta
