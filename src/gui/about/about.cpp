#include "gui/about/about.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <utility>

#include "gui/app/dialogs.h"

namespace marquetta {

namespace {

constexpr int kClientWidth = 377;
constexpr int kClientHeight = 237;
// The separator's row: the top edge of the design's hidden bevel.
constexpr int kSeparatorY = 136;
// The black part keeps this far from both sides; the fade covers the next
// kFadeLength pixels.
constexpr int kSeparatorMargin = 150;
constexpr int kFadeLength = 124;

const QColor kMaroon(128, 0, 0);

// The description breaks after "through an" whatever the font's widths.
const char kDescription[] =
    QT_TRANSLATE_NOOP("marquetta::TForm34",
                      "Marquetta stamps text watermarks on pictures through an\n"
                      "outlined, filled vector path: one picture or a whole batch.");
const char kNoticeLine1[] =
    QT_TRANSLATE_NOOP("marquetta::TForm34", "Copyright \u00A9 2026 The Marquetta developers.");
const char kNoticeLine2[] = QT_TRANSLATE_NOOP("marquetta::TForm34", "Free to use; no warranty.");
const char kAuthor[] = QT_TRANSLATE_NOOP("marquetta::TForm34", "The Marquetta developers");

// The design's font "MS Sans Serif" is not found on this system; the next
// family keeps its look and narrow widths, so the texts fit their places.
QFont designFont(const QStringList& families, int pixelSize, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont windowFont(bool bold = false) {
    return designFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")}, 13,
                      bold);
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A label that paints its white background, placed at its design position.
// `width` 0 sizes it to its text, as the design's self-sizing labels do.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                  const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    if (geometry.width() > 0) {
        label->setGeometry(geometry);
    } else {
        label->move(geometry.topLeft());
        label->adjustSize();
    }
    return label;
}

}  // namespace

int SeparatorGrey(int k) {
    if (k <= 0) return 0;
    double s = 0;
    for (int i = 0; i < k; ++i) s += 2.05;
    const double whole = std::floor(s);
    const double rest = s - whole;
    const bool up = rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0);
    return static_cast<int>(whole) + (up ? 1 : 0);
}

void DrawAboutBackground(QImage& picture, int width, int y) {
    picture.fill(Qt::white);
    if (y < 0 || y >= picture.height()) return;
    const auto set = [&picture, y](int x, int grey) {
        if (x >= 0 && x < picture.width()) picture.setPixel(x, y, qRgb(grey, grey, grey));
    };
    // The line from (150, y) to (width - 150, y), its end point not drawn ...
    for (int x = kSeparatorMargin; x < width - kSeparatorMargin; ++x) set(x, 0);
    // ... then both fades, whose first pixels are the line's ends.
    for (int k = 0; k <= kFadeLength; ++k) {
        const int grey = std::min(SeparatorGrey(k), 255);
        set(kSeparatorMargin - k, grey);
        set(width - kSeparatorMargin + k, grey);
    }
}

// The background picture; fills the client area behind every other part.
class AboutPicture : public QWidget {
  public:
    AboutPicture(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setObjectName(QStringLiteral("Image1"));
        setMouseTracking(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, picture_);
    }

  private:
    const QImage& picture_;
};

TForm34::TForm34(QWidget* parent, UrlOpener opener, std::shared_ptr<Dialogs> dialogs)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      opener_(std::move(opener)),
      dialogs_(std::move(dialogs)) {
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!dialogs_) dialogs_ = std::make_shared<QtDialogs>();
    setObjectName(QStringLiteral("Form34"));
    setWindowTitle(tr("About"));
    setFont(windowFont());
    setFixedSize(kClientWidth, kClientHeight);

    Image1 = new AboutPicture(picture_, this);
    Image1->setGeometry(rect());
    Label1 = makeLabel(
        this, "Label1", tr("Marquetta"), QRect(8, 16, 0, 0),
        designFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, 20, true));
    Label3 = makeLabel(this, "Label3", QString(), QRect(8, 56, 0, 0), windowFont(true));
    Label4 = makeLabel(this, "Label4", tr(kAuthor), QRect(192, 56, 0, 0), windowFont());
    Label5 = makeLabel(this, "Label5", tr("Web-site: ") + QLatin1String(kAboutWebAddress),
                       QRect(16, 88, 0, 0), windowFont());
    Label6 = makeLabel(this, "Label6", tr("E-mail: ") + QLatin1String(kAboutEmailAddress),
                       QRect(16, 104, 0, 0), windowFont());
    Label7 = makeLabel(this, "Label7", QString(), QRect(8, 153, 361, 40), windowFont());
    Label7->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label7->setWordWrap(false);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(280, 200, 90, 29);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(1);
    Panel2->setAutoFillBackground(true);
    QPalette panelPalette = Panel2->palette();
    panelPalette.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(panelPalette);
    SpeedButton1 = new QPushButton(tr("Close"), Panel2);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->move(1, 1);

    Label8 = makeLabel(this, "Label8", tr(kNoticeLine1), QRect(8, 200, 0, 0), windowFont());
    Label9 = makeLabel(this, "Label9", tr(kNoticeLine2), QRect(8, 216, 0, 0), windowFont());

    for (QLabel* link : {Label5, Label6}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        link->installEventFilter(this);
    }
    Image1->installEventFilter(this);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm34::SpeedButton1Click);

    FormCreate();
}

void TForm34::FormCreate() {
    Label7->setText(tr(kDescription));
    SpeedButton1->resize(Panel2->width() - 2, Panel2->height() - 2);
    Label3->setText(tr("Version: ") + QLatin1String(MARQUETTA_VERSION));
    Label3->adjustSize();
    FormResize();
}

void TForm34::FormResize() {
    Image1->setGeometry(rect());
    // The picture is as large as the whole window, frame included; only its
    // client part is ever seen.
    picture_ = QImage(frameSize().expandedTo(size()), QImage::Format_RGB32);
    DrawAboutBackground(picture_, Image1->width(), kSeparatorY);
    Image1->update();
}

// Without a browser or a mail program the click would seem to do nothing;
// the address is told instead, so that it can be used by hand.
void TForm34::open(const QUrl& address) {
    if (opener_(address)) return;
    dialogs_->Message(
        this, MessageKind::Warning,
        tr("Cannot open %1: no program on this system opens it.").arg(address.toString()));
}

void TForm34::Label5Click() {
    open(QUrl(QLatin1String(kAboutWebAddress)));
    setHighlighted(Label5, false);
    setHighlighted(Label6, false);
}

void TForm34::Label6Click() {
    open(QUrl(QStringLiteral("mailto:") + QLatin1String(kAboutEmailAddress)));
    setHighlighted(Label5, false);
    setHighlighted(Label6, false);
}

void TForm34::Label5MouseMove() {
    setHighlighted(Label5, true);
    setHighlighted(Label6, false);
}

void TForm34::Label6MouseMove() {
    setHighlighted(Label6, true);
    setHighlighted(Label5, false);
}

void TForm34::Image1MouseMove() {
    setHighlighted(Label5, false);
    setHighlighted(Label6, false);
}

void TForm34::SpeedButton1Click() {
    close();
}

void TForm34::setHighlighted(QLabel* label, bool highlighted) {
    label->setFont(windowFont(highlighted));
    setTextColour(label, highlighted ? kMaroon : QColor(Qt::black));
    label->adjustSize();
}

bool TForm34::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            if (watched == Label5) Label5MouseMove();
            if (watched == Label6) Label6MouseMove();
            if (watched == Image1) Image1MouseMove();
            break;
        case QEvent::MouseButtonPress:
            if (watched != Image1 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                pressed_ = watched;
                return true;
            }
            break;
        case QEvent::MouseButtonRelease: {
            // A click: pressed and released with the left button over the same link.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool click =
                mouse->button() == Qt::LeftButton && pressed_ == watched &&
                static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
            pressed_ = nullptr;
            if (click && watched == Label5) Label5Click();
            if (click && watched == Label6) Label6Click();
            if (watched != Image1) return true;
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm34::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

}  // namespace marquetta
