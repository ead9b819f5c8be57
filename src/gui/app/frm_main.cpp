#include "gui/app/frm_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "core/batch/output_formats.h"
#include "core/settings/settings_location.h"
#include "core/settings/start_folder.h"
#include "core/watermark/font_list.h"
#include "gui/app/image_view.h"
#include "gui/app/spin_edit.h"
#include "gui/app/wheel_with_focus.h"
#include "gui/app/window_fit.h"

namespace marquetta {

FrmMainEnvironment FrmMainEnvironment::Default() {
    return {std::make_shared<QtDialogs>(),
            SettingsFileLocation(QCoreApplication::applicationDirPath()),
            std::make_shared<SeededRandom>()};
}

TFrmMain::TFrmMain(FrmMainEnvironment environment, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(std::move(environment.dialogs)),
      random_(std::move(environment.random)),
      settingsFileName_(std::move(environment.settingsFileName)) {
    if (!dialogs_) dialogs_ = std::make_shared<QtDialogs>();
    if (!random_) random_ = std::make_shared<SeededRandom>();
    FormCreate();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::FormCreate() {
    BatchMode = false;
    BuildControls();
    DrawPaletteStrips();
    ShowColourSwatches();

    // Both dialogs and the picture list start in the same folder.
    LastPath = DialogStartFolder(QCoreApplication::applicationDirPath());
    OpenDialog1.InitialDir = LastPath;
    OpenDialog1.Filter =
        tr("All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG image file (*.jpg)|*.jpg|"
           "JPEG image file (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");
    // The further formats follow the window's own entries when asked for.
    if (PictureInputsSetting() == PictureInputs::AllFormats)
        OpenDialog1.Filter += QLatin1Char('|') + MoreInputsDialogEntries();
    OpenDialog1.MultiSelect = true;
    SaveDialog1.InitialDir = LastPath;
    SaveDialog1.Filter = SaveDialogFilter();

    SourceBitmap = QImage();

    const QStringList fonts = InstalledFontNames();
    CBXFontNames->addItems(fonts);
    CBXFontNames->setCurrentIndex(static_cast<int>(fonts.indexOf(PreferredFontName(fonts))));

    WatermarkStyle.RenderQuality = CompositingQualityHighQuality;
    WatermarkStyle.RenderSmoothing = SmoothingModeAntiAlias;
    Image1->SetAutoSize(true);
    Image1->SetStretch(false);
    HorzPlacement = StringAlignmentCenter;
    VertPlacement = StringAlignmentCenter;

    // The start values above are set before the handlers are connected, so
    // building the window renders nothing; the settings file's values then
    // reach the controls as a user's changes would.
    ConnectHandlers();
    InstallShortcuts();
    InstallDropTargets();
    InstallStatusLine();
    TakeWheelOnlyWithFocus(this);
    InstallZoom();
    LoadSettings();
    InstallStyleHistory();
    InstallMarkDrag();
}

const QImage& TFrmMain::ViewPicture() const {
    return Image1->Picture();
}

QList<QWidget*> TFrmMain::StoredControls() const {
    return QList<QWidget*>(storedControls_.begin(), storedControls_.end());
}

void TFrmMain::ClickApply() {
    BtnApply->click();
}

void TFrmMain::CheckTextureFill() {
    CheckBox3->setChecked(true);
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The designed size is in design pixels scaled to the screen's density;
    // on a small screen or at a large scale it is more than the screen has.
    // A size and place kept from the last run fit the same way.
    const QMargins frame = FrameAround();
    const QScreen* screen = this->screen();
    if (!RestoreGeometry(frame) && screen != nullptr) {
        const WindowFit fit = FitWindow(size(), minimumSize(), screen->availableGeometry(), frame);
        if (fit.Minimum != minimumSize()) setMinimumSize(fit.Minimum);
        resize(fit.Size);
        move(fit.FramePosition);
    }
    fittedWithFrame_ = !frame.isNull();
    // The blank canvas takes the view's size, so the controls are laid out
    // at the fitted size first.
    if (QLayout* controls = layout()) controls->activate();
    FormShow();
}

// What the window manager draws around the client area; none before it has
// framed the window.
QMargins TFrmMain::FrameAround() const {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void TFrmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FitOnceFramed();
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitOnceFramed();
}

// The first move or resize after the window manager has framed the window
// fits it again with that frame, where the frame would hang off the screen.
void TFrmMain::FitOnceFramed() {
    if (!shown_ || fittedWithFrame_) return;
    const QMargins frame = FrameAround();
    const QScreen* screen = this->screen();
    if (frame.isNull() || screen == nullptr || isMaximized() || isFullScreen()) return;
    fittedWithFrame_ = true;
    const std::optional<WindowFit> fit =
        RefitWhenFramed(geometry(), minimumSize(), screen->availableGeometry(), frame);
    if (!fit) return;
    if (fit->Minimum != minimumSize()) setMinimumSize(fit->Minimum);
    resize(fit->Size);
    move(fit->FramePosition);
    // Nothing has been opened yet: the start canvas follows the new size.
    if (ClearBackground) {
        if (QLayout* controls = layout()) controls->activate();
        FormShow();
    }
}

// Every close request reaches the window itself, whatever else has the focus
// or filters its events; work in progress may hold the close back, and the
// settings are written only when the window really closes.
void TFrmMain::closeEvent(QCloseEvent* event) {
    if (DeferClose && DeferClose()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

// The window's own menu opens wherever no control offers one of its own. It
// opens without a nested event loop, so the handler that picked an item runs
// from the main loop like any other click.
void TFrmMain::contextMenuEvent(QContextMenuEvent* event) {
    PMRenderProperties->popup(event->globalPos());
    event->accept();
}

}  // namespace marquetta
