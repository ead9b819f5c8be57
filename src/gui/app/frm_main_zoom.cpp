/*
 * Zooms the picture view from four tool buttons, window shortcuts and Ctrl with the mouse wheel,
 * and shows the zoom in percent on the status line. Relative zooms go through ZoomStep, which
 * derives the next zoom from the current one; fit and 1:1 pass a zoom of their own. Every path
 * ends in ZoomView, which turns off stretching, keeps the anchor point under the same spot, sets
 * the scroll bars and updates the label. BuildZoomButtons must run before InstallZoom, which
 * connects to the buttons, and InstallZoom must run before anything calls ShowZoom, since ShowZoom
 * writes to ZoomLabel.
 */
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

#include "core/view/view_zoom.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"

namespace marquetta {

namespace {

// One notch of an ordinary mouse wheel.
constexpr int kWheelNotch = 120;

// Ctrl with the wheel over the view zooms about the pointer; the wheel alone
// scrolls as ever.
class WheelZoom : public QObject {
  public:
    // The viewport is the parent, so the filter is deleted with it.
    WheelZoom(QWidget* viewport, std::function<void(int, QPoint)> zoom)
        : QObject(viewport), viewport_(viewport), zoom_(std::move(zoom)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Every other event passes on to the viewport unchanged.
        if (event->type() != QEvent::Wheel) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
        // A touchpad sends many small turns; they add up to notches.
        turned_ += wheel->angleDelta().y();
        const int steps = turned_ / kWheelNotch;
        turned_ -= steps * kWheelNotch;
        // The pointer's global position is mapped into viewport coordinates to serve as the
        // anchor.
        if (steps != 0) zoom_(steps, viewport_->mapFromGlobal(wheel->globalPosition().toPoint()));
        // Every Ctrl+wheel event is consumed, even one below a notch, so the view never scrolls
        // while zooming.
        return true;
    }

  private:
    QWidget* viewport_;
    std::function<void(int, QPoint)> zoom_;
    int turned_ = 0;
};

QToolButton* MakeZoomButton(const char* name, const char* icon, const QString& text,
                            const QString& hint) {
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Without focus the buttons leave the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// Beside "Fit to Window", which stretches the picture to the view: the zoom
// that keeps its shape. Each button names its key.
QHBoxLayout* TFrmMain::BuildZoomButtons() {
    const auto hint = [](const QString& text, const QKeySequence& key) {
        return QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText));
    };
    // The caption is the typographic minus sign, U+2212.
    BtnZoomOut = MakeZoomButton("BtnZoomOut", "zoom-out", QStringLiteral("\u2212"),
                                hint(tr("Zoom out"), QKeySequence(Qt::CTRL | Qt::Key_Minus)));
    BtnZoomIn = MakeZoomButton("BtnZoomIn", "zoom-in", QStringLiteral("+"),
                               hint(tr("Zoom in"), QKeySequence(Qt::CTRL | Qt::Key_Plus)));
    BtnZoomFit = MakeZoomButton(
        "BtnZoomFit", "zoom-fit-best", tr("Fit"),
        hint(tr("Show the whole picture, its shape kept"), QKeySequence(Qt::CTRL | Qt::Key_0)));
    BtnZoomOriginal =
        MakeZoomButton("BtnZoomOriginal", "zoom-original", QStringLiteral("1:1"),
                       hint(tr("Show the picture at 100 %"), QKeySequence(Qt::CTRL | Qt::Key_1)));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (QToolButton* button : {BtnZoomOut, BtnZoomIn, BtnZoomFit, BtnZoomOriginal})
        row->addWidget(button);
    return row;
}

void TFrmMain::InstallZoom() {
    const auto add = [this](const char* name, const QList<QKeySequence>& keys,
                            const std::function<void()>& handler) {
        AddWindowShortcut(name, keys, handler);
    };
    add("ZoomInShortcut",
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [this] { ZoomStep(1, PointerInView()); });
    add("ZoomOutShortcut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        [this] { ZoomStep(-1, PointerInView()); });
    // Fit and 1:1 click their buttons, so the key does nothing while the button is disabled.
    add("ZoomFitShortcut", {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { BtnZoomFit->click(); });
    add("ZoomOriginalShortcut", {QKeySequence(Qt::CTRL | Qt::Key_1)},
        [this] { BtnZoomOriginal->click(); });
    connect(BtnZoomIn, &QToolButton::clicked, this, [this] { ZoomStep(1, ViewCentre()); });
    connect(BtnZoomOut, &QToolButton::clicked, this, [this] { ZoomStep(-1, ViewCentre()); });
    connect(BtnZoomFit, &QToolButton::clicked, this, [this] {
        // Fit measures the picture as shown in Image1, anchored at the viewport's top-left point
        // (0,0).
        ZoomView(FitZoom(Image1->Picture().size(), ScrollBox1->maximumViewportSize()), {});
    });
    connect(BtnZoomOriginal, &QToolButton::clicked, this, [this] { ZoomView(1.0, {}); });
    // The filter sits on the viewport, so only a wheel turned over the picture zooms it.
    ScrollBox1->viewport()->installEventFilter(new WheelZoom(
        ScrollBox1->viewport(), [this](int steps, QPoint anchor) { ZoomStep(steps, anchor); }));

    ZoomLabel = new QLabel;
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    // As a permanent widget, the label stays put while ShowNote messages come and go.
    statusBar()->addPermanentWidget(ZoomLabel);
    ShowZoom();
}

QPoint TFrmMain::ViewCentre() const {
    return ScrollBox1->viewport()->rect().center();
}

// The keys zoom about the pointer while it is over the view, else about the
// view's centre.
QPoint TFrmMain::PointerInView() const {
    const QPoint pointer = ScrollBox1->viewport()->mapFromGlobal(QCursor::pos());
    // A pointer outside the viewport, e.g. over the controls, falls back to the centre.
    return ScrollBox1->viewport()->rect().contains(pointer) ? pointer : ViewCentre();
}

void TFrmMain::ZoomStep(int steps, QPoint anchor) {
    ZoomView(StepZoom(Image1->Zoom(), steps), anchor);
}

// A zoom asked for while the view is stretched ends the stretching first.
void TFrmMain::ZoomView(double zoom, QPoint anchor) {
    // Once stretching is off, the zoom below is actually shown.
    if (CheckBox1->isChecked()) CheckBox1->setChecked(false);
    QScrollBar* horizontal = ScrollBox1->horizontalScrollBar();
    QScrollBar* vertical = ScrollBox1->verticalScrollBar();
    // The new scroll position needs the old zoom, so it is worked out before SetZoom changes it.
    const QPoint scroll =
        ScrollKeepingAnchor({horizontal->value(), vertical->value()}, anchor, Image1->Zoom(), zoom);
    Image1->SetZoom(zoom);
    // The blank-canvas test reads the new zoom, so the scroll bar policy is set only after
    // SetZoom.
    ScrollBarsUnlessBlank();
    horizontal->setValue(scroll.x());
    vertical->setValue(scroll.y());
    ShowZoom();
}

void TFrmMain::ShowZoom() {
    // Rounded to a whole percent: a zoom of 0.335 shows as 34 %.
    ZoomLabel->setText(QStringLiteral("%1 %").arg(qRound(Image1->Zoom() * 100)));
}

}  // namespace marquetta
