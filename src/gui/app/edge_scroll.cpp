#include "gui/app/edge_scroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace marquetta {

namespace {

// Pixels a step moves the view on one axis: none away from the edges; from
// one at the inner line of an edge to a cap a few edges beyond the view.
int AxisSpeed(int position, int length) {
    constexpr int kFastest = 3 * EdgeScroll::kEdge;
    if (position < EdgeScroll::kEdge) {
        return -(std::min(EdgeScroll::kEdge - position, kFastest) / 2 + 1);
    }
    if (position >= length - EdgeScroll::kEdge) {
        return std::min(position - (length - EdgeScroll::kEdge) + 1, kFastest) / 2 + 1;
    }
    return 0;
}

}  // namespace

EdgeScroll::EdgeScroll(QAbstractScrollArea& area,
                       std::function<void(QPoint viewportPosition)> scrolled)
    : QObject(&area), area_(area), scrolled_(std::move(scrolled)) {
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &EdgeScroll::Step);
}

void EdgeScroll::PointerAt(QPoint viewportPosition) {
    pointer_ = viewportPosition;
    if (Velocity().isNull()) {
        timer_.stop();
    } else if (!timer_.isActive()) {
        timer_.start();
    }
}

void EdgeScroll::Stop() {
    timer_.stop();
}

QPoint EdgeScroll::Velocity() const {
    const QSize view = area_.viewport()->size();
    return {AxisSpeed(pointer_.x(), view.width()), AxisSpeed(pointer_.y(), view.height())};
}

void EdgeScroll::Step() {
    QScrollBar* across = area_.horizontalScrollBar();
    QScrollBar* down = area_.verticalScrollBar();
    const QPoint before(across->value(), down->value());
    const QPoint velocity = Velocity();
    across->setValue(before.x() + velocity.x());
    down->setValue(before.y() + velocity.y());
    if (QPoint(across->value(), down->value()) == before) {
        timer_.stop();
        return;
    }
    scrolled_(pointer_);
}

}  // namespace marquetta
