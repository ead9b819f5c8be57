#pragma once

#include <QImage>
#include <QWidget>

namespace marquetta {

// A picture control. With automatic sizing it takes its picture's size at its
// zoom; with stretching it draws the picture scaled to its whole area, aspect
// ratio not kept, whatever the zoom. It paints only the part that is exposed,
// straight from the picture.
class TImage : public QWidget {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    // The picture to draw on; call PictureChanged() once done.
    QImage& MutablePicture() { return picture_; }
    void SetPicture(const QImage& picture);
    // Follows a change of the picture: resizes when sizing automatically, repaints.
    void PictureChanged();

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    // The factor the picture is shown at, its shape kept (1 is 100 %).
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);

    // A point of the control as a pixel of the picture: the same point at
    // natural size, scaled back while stretched or zoomed.
    QPoint MapToPicture(QPoint position) const;

  Q_SIGNALS:
    // Any mouse button pressed; the position is in the control's coordinates.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QImage picture_;
    bool autoSize_ = false;
    bool stretch_ = false;
    double zoom_ = 1.0;
};

}  // namespace marquetta
