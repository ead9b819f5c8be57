#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

class QAbstractScrollArea;

namespace marquetta {

// While a drag holds the pointer near or beyond an edge of a scroll area's
// view, the view scrolls towards that edge in steps, faster the further out
// the pointer is, as picture editors do; after each step the drag is told the
// pointer's place again, since the content has moved under it. Scrolling
// stops when the pointer leaves the edges, the content ends, or Stop().
class EdgeScroll : public QObject {
  public:
    // How often the view moves while the pointer stays at an edge.
    static constexpr int kStepMs = 25;
    // How far inside the view an edge starts to pull, in pixels.
    static constexpr int kEdge = 24;

    EdgeScroll(QAbstractScrollArea& area, std::function<void(QPoint viewportPosition)> scrolled);

    // The dragging pointer, in the view's (viewport's) coordinates.
    void PointerAt(QPoint viewportPosition);
    void Stop();

  private:
    QPoint Velocity() const;
    void Step();

    QAbstractScrollArea& area_;
    std::function<void(QPoint viewportPosition)> scrolled_;
    QTimer timer_;
    QPoint pointer_;
};

}  // namespace marquetta
