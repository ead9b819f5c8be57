#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>

class QWidget;

namespace marquetta {

// Follows the left button on a control from press to release. Once the
// pointer has gone further from the press than the platform's drag distance,
// every move is a drag step, at a point kept inside the control; the release
// ends the press either way. A press and release that stay within the
// distance are a plain click: no step is reported for them. The control's own
// press handling runs as ever, after Pressed.
// The point of `rect` nearest to `at`.
QPoint KeptInside(QPoint at, const QRect& rect);

class MarkDrag : public QObject {
  public:
    struct Handlers {
        // Whether this press is followed; called before the control sees it.
        std::function<bool()> Pressed;
        std::function<void(QPoint position)> Dragged;
        // Each drag step's pointer as it is, beyond the control too; optional.
        std::function<void(QPoint position)> Moved;
        // After the release of a followed press, a drag or a click.
        std::function<void()> Released;
    };

    MarkDrag(QWidget* control, Handlers handlers);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* control_;
    Handlers handlers_;
    bool following_ = false;
    bool dragging_ = false;
    QPoint pressedAt_;
};

}  // namespace marquetta
