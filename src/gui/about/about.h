#pragma once

#include <QDialog>
#include <QImage>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;
class QFrame;
class QPushButton;

namespace marquetta {

class Dialogs;

// Where the about window's links lead.
inline constexpr char kAboutWebAddress[] = "https://www.example.org/marquetta";
inline constexpr char kAboutEmailAddress[] = "marquetta@example.org";

// The grey of the separator's fade k pixels beyond either end of its black
// part: g(0) = 0, then the nearest integer (halves to even) to k additions of
// 2.05, which reaches 254 at k = 124.
int SeparatorGrey(int k);

// The about window's background: all white, with the separator on row `y` for
// a window `width` pixels wide, black from x = 150 to width - 150 and fading
// to white over 124 pixels beyond each end.
void DrawAboutBackground(QImage& picture, int width, int y);

class AboutPicture;

// The about window: product name, version, author, web and e-mail links, a
// description and a notice on a white background with a fading separator.
// The links turn maroon and bold under the pointer and open through `opener`;
// an address that cannot be opened is told through `dialogs`.
class TForm34 : public QDialog {
    Q_OBJECT
  public:
    // Opens an address with the desktop's handler; false when none took it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    // An empty opener means the desktop's URL handler; no dialogs, the
    // toolkit's message boxes.
    explicit TForm34(QWidget* parent = nullptr, UrlOpener opener = {},
                     std::shared_ptr<Dialogs> dialogs = nullptr);

    // The picture the window shows behind its labels.
    const QImage& Picture() const { return picture_; }

    void FormResize();
    void Label5Click();
    void Label6Click();
    void Label5MouseMove();
    void Label6MouseMove();
    void Image1MouseMove();
    void SpeedButton1Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FormCreate();
    void setHighlighted(QLabel* label, bool highlighted);
    void open(const QUrl& address);

    UrlOpener opener_;
    std::shared_ptr<Dialogs> dialogs_;
    QImage picture_;
    AboutPicture* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QObject* pressed_ = nullptr;
};

}  // namespace marquetta
