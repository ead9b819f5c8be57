/*
 * A framed panel that paints its caption centred over the contents area and repaints only when the
 * caption text actually changes.
 */
#include "gui/batch/caption_panel.h"

#include <QPainter>

namespace marquetta {

TPanel::TPanel(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption) {}

void TPanel::SetCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

}  // namespace marquetta
