#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

#include "core/image/input_formats.h"

class QMimeData;
class QWidget;

namespace marquetta {

// The local files and folders a drag carries, in the order they were given.
// Anything that is not a local path (text, web addresses) gives nothing.
QStringList DroppedLocalPaths(const QMimeData* data);

// Makes a widget take drags of local files and folders, always as a copy (a
// drag that can only move is refused: its source would delete the files).
// `take` picks from a drag's paths what the widget would use; a drag from
// which it picks nothing is refused, so the pointer shows that it cannot be dropped there, and
// nothing is said. After a drop, `dropped` gets the paths picked, from the
// event loop rather than inside the drop, so that a message it shows does not
// hold up the program the drag came from.
class DropTarget : public QObject {
    Q_OBJECT
  public:
    using Take = std::function<QStringList(const QStringList& paths)>;
    using Dropped = std::function<void(const QStringList& paths)>;

    // Lives as long as `widget`.
    DropTarget(QWidget* widget, Take take, Dropped dropped);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Take take_;
    Dropped dropped_;
};

}  // namespace marquetta
