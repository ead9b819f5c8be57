#include "gui/app/image_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace marquetta {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    PictureChanged();
}

void TImage::PictureChanged() {
    if (autoSize_ && size() != picture_.size()) resize(picture_.size());
    update();
}

void TImage::SetAutoSize(bool on) {
    autoSize_ = on;
    if (on) PictureChanged();
}

void TImage::SetStretch(bool on) {
    if (stretch_ == on) return;
    stretch_ = on;
    update();
}

QPoint TImage::MapToPicture(QPoint position) const {
    if (!stretch_ || width() <= 0 || height() <= 0) return position;
    return {static_cast<int>(static_cast<long long>(position.x()) * picture_.width() / width()),
            static_cast<int>(static_cast<long long>(position.y()) * picture_.height() / height())};
}

void TImage::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    const QRect exposed = event->rect();
    if (!stretch_) {
        painter.drawImage(exposed.topLeft(), picture_, exposed);
        return;
    }
    // The painter clips to the exposed area, so only that part is scaled.
    painter.setClipRect(exposed);
    painter.drawImage(QRectF(rect()), picture_, QRectF(picture_.rect()));
}

void TImage::mousePressEvent(QMouseEvent* event) {
    Q_EMIT MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

}  // namespace marquetta
