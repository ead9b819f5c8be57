/*
 * Shows a QImage either at a zoom factor or stretched over the whole control, and reports mouse
 * presses as a signal. SetPicture, SetZoom and SetAutoSize all go through PictureChanged, which
 * works out the shown size, resizes the control when automatic sizing is on, and schedules a
 * repaint. paintEvent chooses between a plain copy, a zoomed copy and a stretched copy of the
 * exposed area. MapToPicture turns a point of the control back into a pixel of the picture.
 */
#include "gui/app/image_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "core/view/view_zoom.h"

namespace marquetta {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    PictureChanged();
}

void TImage::PictureChanged() {
    // At zoom 1 the picture's own size is used as it is, without calling ZoomedSize.
    const QSize shown = zoom_ == 1.0 ? picture_.size() : ZoomedSize(picture_.size(), zoom_);
    // The control is resized only when its size differs from the shown size.
    if (autoSize_ && size() != shown) resize(shown);
    update();
}

void TImage::SetAutoSize(bool on) {
    autoSize_ = on;
    // Turning automatic sizing off keeps the control's current size.
    if (on) PictureChanged();
}

void TImage::SetStretch(bool on) {
    // Setting the value it already has causes no repaint.
    if (stretch_ == on) return;
    stretch_ = on;
    update();
}

void TImage::SetZoom(double zoom) {
    // An exact comparison, so any different factor, however close, resizes and repaints.
    if (zoom_ == zoom) return;
    zoom_ = zoom;
    PictureChanged();
}

QPoint TImage::MapToPicture(QPoint position) const {
    if (!stretch_) return ViewToPicture(position, zoom_);
    // A control with no area would divide by zero, so the point is returned unchanged.
    if (width() <= 0 || height() <= 0) return position;
    // The product is taken in long long so that a large coordinate times a large picture side
    // cannot overflow int. Example: x 50 on a control 200 wide over a picture 800 wide gives 50 *
    // 800 / 200 = 200.
    return {static_cast<int>(static_cast<long long>(position.x()) * picture_.width() / width()),
            static_cast<int>(static_cast<long long>(position.y()) * picture_.height() / height())};
}

void TImage::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    const QRect exposed = event->rect();
    // Unscaled: the exposed rectangle is copied pixel for pixel from the same place in the
    // picture.
    if (!stretch_ && zoom_ == 1.0) {
        painter.drawImage(exposed.topLeft(), picture_, exposed);
        return;
    }
    if (!stretch_) {
        // Only the picture's part under the exposed area is scaled.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1.0);
        // The source is the exposed rectangle divided by the zoom. Example: zoom 2 and exposed
        // (100, 40, 50×20) read the picture at (50, 20, 25×10).
        const QRectF source(exposed.x() / zoom_, exposed.y() / zoom_, exposed.width() / zoom_,
                            exposed.height() / zoom_);
        painter.drawImage(QRectF(exposed), picture_, source);
        return;
    }
    // The painter clips to the exposed area, so only that part is scaled.
    painter.setClipRect(exposed);
    // Maps the whole picture onto the whole control, so the width and height are scaled
    // separately.
    painter.drawImage(QRectF(rect()), picture_, QRectF(picture_.rect()));
}

void TImage::mousePressEvent(QMouseEvent* event) {
    Q_EMIT MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

}  // namespace marquetta
