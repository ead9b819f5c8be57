/*
 * Installs one shared event filter, parented to root, on the spin boxes below root that sit inside
 * a scroll area; it swallows wheel events while the box lacks the focus. Boxes created after the
 * call get no filter.
 */
#include "gui/app/wheel_with_focus.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QObject>
#include <QScrollArea>
#include <QWidget>

namespace marquetta {

namespace {

class WheelOnlyWithFocus : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        // The static_cast holds because the filter is installed only on spin boxes.
        auto* box = static_cast<QWidget*>(watched);
        if (box->hasFocus()) return false;
        // Left unaccepted, the wheel goes on to the page that scrolls.
        event->ignore();
        return true;
    }
};

bool InsideScrollArea(const QWidget* widget) {
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const QScrollArea*>(up) != nullptr) return true;
    }
    return false;
}

}  // namespace

void TakeWheelOnlyWithFocus(QWidget* root) {
    auto* filter = new WheelOnlyWithFocus(root);
    for (QAbstractSpinBox* box : root->findChildren<QAbstractSpinBox*>()) {
        if (!InsideScrollArea(box)) continue;
        // StrongFocus leaves out wheel focus, so a wheel turn does not focus the box and let the
        // next turn step it.
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(filter);
    }
}

}  // namespace marquetta
