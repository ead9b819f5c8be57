/*
 * Turns drags onto a widget into lists of local paths. DroppedLocalPaths reads the paths from the
 * drag's data. DropTarget, acting as the widget's event filter, asks take_ which of them it wants,
 * accepts or refuses the drag, and after a drop passes the taken paths to dropped_ from a
 * zero-delay timer.
 */
#include "gui/app/drop_handling.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <utility>

namespace marquetta {

QStringList DroppedLocalPaths(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // One non-local entry refuses the whole drag, discarding any paths already gathered.
        if (!url.isLocalFile()) return {};
        paths << url.toLocalFile();
    }
    return paths;
}

DropTarget::DropTarget(QWidget* widget, Take take, Dropped dropped)
    : QObject(widget), take_(std::move(take)), dropped_(std::move(dropped)) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Only ever a copy: a file manager deletes the source of a move.
            const QStringList taken = (drop->possibleActions() & Qt::CopyAction)
                                          ? take_(DroppedLocalPaths(drop->mimeData()))
                                          : QStringList();
            // Entering, moving and dropping are all refused alike; the event is consumed so the
            // widget never sees it.
            if (taken.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (event->type() == QEvent::Drop)
                QTimer::singleShot(0, this, [this, taken] { dropped_(taken); });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace marquetta
