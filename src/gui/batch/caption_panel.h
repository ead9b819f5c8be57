#pragma once

#include <QFrame>
#include <QString>

namespace marquetta {

// A panel with a caption drawn in its middle, under whatever its children leave
// unpainted.
class TPanel : public QFrame {
    Q_OBJECT
  public:
    explicit TPanel(const QString& caption, QWidget* parent = nullptr);

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
};

}  // namespace marquetta
