#include "gui/app/frm_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "core/batch/output_formats.h"
#include "core/settings/settings_location.h"
#include "core/watermark/font_list.h"
#include "gui/app/image_view.h"
#include "gui/app/spin_edit.h"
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

    // Both dialogs and the picture list start in the executable's folder.
    LastPath = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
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
    LoadSettings();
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
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QScreen* screen = this->screen();
    if (!RestoreGeometry(frame) && screen != nullptr) {
        const WindowFit fit = FitWindow(size(), minimumSize(), screen->availableGeometry(), frame);
        if (fit.Minimum != minimumSize()) setMinimumSize(fit.Minimum);
        resize(fit.Size);
        move(fit.FramePosition);
    }
    FormShow();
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
