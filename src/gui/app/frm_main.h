#pragma once

#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/image/input_formats.h"
#include "core/image/picture_metadata.h"
#include "core/settings/ini_file.h"
#include "core/settings/stored_controls.h"
#include "core/settings/style_history.h"
#include "core/settings/style_keys.h"
#include "core/settings/window_geometry_keys.h"
#include "core/watermark/logo_cache.h"
#include "core/watermark/random_placement.h"
#include "core/watermark/text_variables.h"
#include "core/watermark/texture_cache.h"
#include "core/watermark/watermark_style.h"
#include "gui/app/dialogs.h"

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;

namespace marquetta {

class EdgeScroll;
class LayoutEffectsPage;
class TForm34;
class TImage;
class TSpinEdit;
class TStringGrid;

// What the main window takes from outside: its dialogs, where its settings
// file lives and where random placements come from.
struct FrmMainEnvironment {
    std::shared_ptr<Dialogs> dialogs;
    QString settingsFileName;
    std::shared_ptr<RandomSource> random;

    // The toolkit's dialogs, the settings file SettingsFileLocation chooses
    // for the executable's folder and a clock-seeded random source.
    static FrmMainEnvironment Default();
};

// The main window: the watermark controls, the view and the render funnel.
class TFrmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFrmMain(FrmMainEnvironment environment = FrmMainEnvironment::Default(),
                      QWidget* parent = nullptr);
    ~TFrmMain() override;

    // Decodes a picture file, upright, into SourceBitmap and keeps its
    // metadata and damage. On a failure (file and cause) the working picture
    // is left as it was.
    std::optional<Failure> LoadWorkingPicture(const QString& fileName);
    // The same with a picture already decoded from the file.
    void UseWorkingPicture(DecodedPicture picture, const QString& fileName);
    // LoadWorkingPicture, then the title names the file and its size, the
    // blank canvas gives way to the picture and the watermark is drawn; a
    // damaged picture is then named in a warning. Fails as
    // LoadWorkingPicture does, before anything of the window changes.
    std::optional<Failure> OpenWorkingPicture(const QString& fileName);

    // Reads the controls into the style (not the render quality and smoothing).
    void CaptureStyle();
    // What a render draws with besides the style, read from the controls: a
    // random place is drawn when a batch run asks for one, and the texture
    // comes from its cache (why it cannot be used, when it cannot).
    struct Drawing {
        RenderSettings Settings;
        bool AtRandomPlace = false;
        std::optional<Failure> TextureFailure;
    };
    Drawing ReadDrawing();
    // The view shows `picture`, stamped elsewhere with `drawing`, as it shows
    // its own render's result.
    void ShowStamped(const QImage& picture, const Drawing& drawing);
    // Copies SourceBitmap into the view and draws the watermark over it.
    // Returns the first failure (a texture that cannot be read, a font that is
    // not installed, ...): the view then shows what could still be drawn, and
    // a batch run counts the file as failed.
    [[nodiscard]] std::optional<Failure> RenderWatermark();

    // The layout and effects as the "Layout and effects" page sets them.
    LayoutEffects CurrentEffects() const;
    // What the text's variables are filled from for the working picture: its
    // file, size and metadata, or nothing of a file on the blank canvas.
    TextVariableSource VariableSource() const;
    // The variables of the text that no picture can fill, as written.
    QStringList UnknownVariables() const;
    // The working picture's place in the batch ({n}); 1 outside a batch run.
    void SetBatchPosition(int position) { BatchPosition = position; }
    int CurrentBatchPosition() const { return BatchPosition; }

    // The view's picture: the stamped result.
    const QImage& ViewPicture() const;
    // The clean working picture every render starts from.
    const QImage& SourcePicture() const { return SourceBitmap; }
    // What the working picture's file said about it, and the decoder's
    // complaint when the file was damaged (empty when clean).
    const PictureMetadata& SourceMetadata() const { return SourcePictureMetadata; }
    const QString& SourceDamage() const { return SourcePictureDamage; }
    // What "Save image as ..." is to write with the stamped picture: the
    // source's metadata while the view shows the loaded picture and the batch
    // settings keep metadata, nothing otherwise.
    PictureMetadata SaveMetadata() const;
    // Whether SaveMetadata carries the source's metadata.
    MetadataChoice SaveMetadataChoice() const;
    const marquetta::WatermarkStyle& Style() const { return WatermarkStyle; }
    // What the last render read besides the style, its texture included: what
    // the view's watermark was drawn with.
    const RenderSettings& DrawnSettings() const { return drawnSettings_; }
    Placement CurrentPlacement() const { return {HorzPlacement, VertPlacement}; }
    bool IsClearBackground() const { return ClearBackground; }
    const QString& CurrentTextureFileName() const { return TextureFileName; }
    const QString& SettingsFileName() const { return settingsFileName_; }
    const QString& CurrentLastPath() const { return LastPath; }
    // What folder scans and drops take, as the settings file says now.
    PictureInputs PictureInputsSetting() const;
    bool IsBatchMode() const { return BatchMode; }
    void SetBatchMode(bool on) { BatchMode = on; }

    // The controls the settings file stores, in the order it reads and writes
    // them: the settings table's order.
    QList<QWidget*> StoredControls() const;

    // What the picture list page works with.
    Dialogs& DialogsSeam() const { return *dialogs_; }
    const FileDialogRequest& OpenDialogRequest() const { return OpenDialog1; }
    void SetLastPath(const QString& path) { LastPath = path; }
    void SetTextureFileName(const QString& fileName) { TextureFileName = fileName; }
    void ResetClearBackground() { ClearBackground = false; }
    // Renders through the apply funnel, as a click on "Apply changes" does.
    void ClickApply();
    // Checks "Use texture fill" when it is not checked yet; checking it renders.
    void CheckTextureFill();

    // Asked by a render in batch mode: true when the batch settings want a
    // random placement for each file. Unset means no.
    std::function<bool()> RandomPlacementRequested;
    // Asked when the window is asked to close, by the user or by code: true
    // keeps it open for now, and whoever answered closes it once its work is
    // done. Unset means no.
    std::function<bool()> DeferClose;
    // Asked by "Save image as ...": true when results keep their source's
    // metadata. Unset means yes.
    std::function<bool()> KeepMetadataRequested;
    // Asked by "Save image as ..." while "Resized" beside it is checked: the
    // box the batch settings fit results in. Unset means off.
    std::function<FitBox()> SaveResizeBox;
    // What else the window's settings file keeps (the dialogs' choices): each
    // writer adds its keys when the window closes, after the window's own, in
    // the same replacement of the file.
    void AddSettingsWriter(std::function<void(IniWrites&)> writer);

  Q_SIGNALS:
    // After every render, once the view's picture holds the new result.
    void Rendered();

  protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Building the window (frm_main_layout.cpp).
    void FormCreate();
    void BuildControls();
    QWidget* BuildWatermarkPage();
    void BuildRenderMenu();
    void SetTabOrder();
    void ConnectHandlers();
    int Scaled(int designPixels) const;

    // The render funnel (frm_main_render.cpp).
    void BtnApplyClick();
    void EdtStringChange();
    void CompQualityClick(QAction* sender);
    void SmoothClick(QAction* sender);
    void CheckBox3Click();
    void Button4Click();
    // After a render: the view, the record of what it was drawn with, the
    // effects page's note of unknown variables and the Rendered signal.
    void ShowRendered(const Drawing& drawing);

    // Placement and rotation (frm_main_placement.cpp).
    void StringGrid1Click();
    void StringGrid1MouseUp(Qt::MouseButton button, QPoint position);
    void Image1MouseDown(QPoint position);
    void SpinEdit6Change();
    // The offsets a click at `position` of the view sets: picture pixels, or
    // percent of its sides while the size is relative to the picture.
    QPoint OffsetsAt(QPoint position) const;

    // Dragging the mark over the view (frm_main_mark_drag.cpp).
    void InstallMarkDrag();
    void Image1MouseDrag(QPoint position);

    // Palette strips (frm_main_palette.cpp).
    void DrawPaletteStrips();
    void Image2MouseDown(QPoint position);
    void Image3MouseDown(QPoint position);
    void Image4MouseDown(QPoint position);
    void PickStripColour(const TImage& strip, QPoint position, TSpinEdit& red, TSpinEdit& green,
                         TSpinEdit& blue);
    // The colour dialog beside each group; the opacity only where the group has one.
    QToolButton* MakeColourButton(const char* name, const QString& hint);
    void BtnBorderColourClick();
    void BtnInnerColourClick();
    void BtnFonColourClick();
    void PickDialogColour(const QString& title, TSpinEdit* alpha, TSpinEdit& red, TSpinEdit& green,
                          TSpinEdit& blue);
    void ShowColourSwatches();

    // The view (frm_main_view.cpp).
    void FormShow();
    void SpeedButton5Click();
    void Clearpaintbox1Click();
    void CheckBox1Click();
    void SpeedButton6Click();
    void ResizeSourceBitmap(QSize size);
    void ScrollBarsUnlessBlank();

    // The zoom that keeps the picture's shape (frm_main_zoom.cpp).
    QHBoxLayout* BuildZoomButtons();
    void InstallZoom();
    QPoint ViewCentre() const;
    QPoint PointerInView() const;
    void ZoomStep(int steps, QPoint anchor);
    // Shows the picture at `zoom`, the picture point under `anchor` (a point
    // of the viewport) kept where it is.
    void ZoomView(double zoom, QPoint anchor);
    void ShowZoom();

    // Opening and saving the working picture (frm_main_open_save.cpp).
    void Button1Click();
    void Button2Click();

    // Keys, and files dropped on the window (frm_main_shortcuts.cpp, frm_main_drops.cpp).
    void InstallShortcuts();
    QAction* AddWindowShortcut(const char* name, const QList<QKeySequence>& keys,
                               const std::function<void()>& handler);
    void InstallDropTargets();

    // The status line and its notes (frm_main_status.cpp).
    void InstallStatusLine();
    // A note for a few seconds.
    void ShowNote(const QString& text);
    // Names a file just written and its size, for a few seconds.
    void ShowSavedNote(const QString& fileName);

    // The pictures opened last (frm_main_recent.cpp): a drop-down beside
    // "Open image ...", kept in the settings file.
    void BuildRecentPictures();
    void NoteRecentPicture(const QString& fileName);
    void ShowRecentPictures();
    void FillRecentPictures();
    void RecentPictureClick(const QString& fileName);

    // The settings file (frm_main_settings.cpp).
    void LoadSettings();
    void FormClose();
    // Every style key: the stored controls, the font, cell, quality,
    // smoothing and texture, and the layout and effects; the settings file and
    // style files are read and written through these. A control key the file
    // does not hold sets its control's start value.
    void ReadStyleKeys(const IniContent& ini);
    void WriteStyleKeys(IniWrites& ini) const;
    void WriteControlKeys(IniWrites& ini) const;
    void WriteKeptStyleKeys(IniWrites& ini) const;
    void RestoreStyleKeys(const IniContent& settings);
    void ApplyStyleKeys(const StoredStyleKeys& keys);
    StyleKeys KeptStyleKeys() const;
    // The stored size and place, fitted to the screen it was on; false when
    // the file holds none.
    bool RestoreGeometry(const QMargins& frame);

    // Undo and redo of the style (frm_main_history.cpp).
    void InstallStyleHistory();
    StyleSnapshot CaptureSnapshot() const;
    StyleSnapshot ApplySnapshot(const StyleSnapshot& snapshot);
    // A style change may have happened: it becomes a step once the event
    // that made it is done, so that all it changed is one step.
    void NoteStyleChange();
    void SettleStyle();
    void MoveCellQuietly(Placement placement);
    void UndoClick();
    void RedoClick();

    // The "Layout and effects" page and named styles (frm_main_effects.cpp).
    QWidget* BuildEffectsPage();
    void EffectsChange();
    void SaveStyleClick();
    // Asks for the logo's file, and tells at once when it cannot be drawn.
    void ChooseLogoClick();
    void LoadStyleClick();

    std::shared_ptr<Dialogs> dialogs_;
    std::shared_ptr<RandomSource> random_;
    QString settingsFileName_;
    bool shown_ = false;
    // The window was fitted to its screen with the frame the window manager
    // draws around it; until then a late frame may push it off the screen.
    bool fittedWithFrame_ = false;
    void FitOnceFramed();
    QMargins FrameAround() const;
    RenderSettings drawnSettings_;
    std::optional<WindowGeometry> storedGeometry_;
    std::vector<std::function<void(IniWrites&)>> settingsWriters_;
    std::unique_ptr<StyleHistory> styleHistory_;
    bool styleChangePending_ = false;
    // While the mark is dragged its changes wait to become one step.
    bool holdStyleSteps_ = false;
    // Scrolls a zoomed-in view while the mark is dragged at its edge.
    EdgeScroll* markEdgeScroll_ = nullptr;
    // Newest first; and what the settings file held of them when read.
    QStringList recentPictures_;
    QStringList storedRecentPictures_;
    // Each stored control in its settings table row's place.
    std::array<QWidget*, kStoredControlCount> storedControls_{};

    // Process-wide state of the window.
    QImage SourceBitmap;
    // The file the working picture came from; empty before the first one.
    QString SourceFileName;
    int BatchPosition = 1;
    PictureMetadata SourcePictureMetadata;
    QString SourcePictureDamage;
    marquetta::WatermarkStyle WatermarkStyle;
    QString TextureFileName;
    // The decoded TextureFileName, read again only when the file changes.
    TextureCache textureCache_;
    // The decoded logo of the "Layout and effects" page.
    LogoCache logoCache_;
    QString LastPath;
    bool ClearBackground = false;
    bool BatchMode = false;
    int HorzPlacement = StringAlignmentCenter;
    int VertPlacement = StringAlignmentCenter;
    FileDialogRequest OpenDialog1;
    FileDialogRequest SaveDialog1;
    FileDialogRequest StyleDialog;

    // Controls, named as their object names.
    QScrollArea* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    LayoutEffectsPage* TabSheet3 = nullptr;
    QLineEdit* EdtString = nullptr;
    QLabel* LblUnknownVariables = nullptr;
    QComboBox* CBXFontNames = nullptr;
    TSpinEdit* UDFontSize = nullptr;
    TSpinEdit* UDBorderSize = nullptr;
    TSpinEdit* SpinEdit6 = nullptr;
    TSpinEdit* UDBorderAlpha = nullptr;
    TSpinEdit* UDBorderRed = nullptr;
    TSpinEdit* UDBorderGreen = nullptr;
    TSpinEdit* UDBorderBlue = nullptr;
    TImage* Image2 = nullptr;
    QToolButton* BtnBorderColour = nullptr;
    QToolButton* BtnInnerColour = nullptr;
    QToolButton* BtnFonColour = nullptr;
    TSpinEdit* UDInnerAlpha = nullptr;
    TSpinEdit* UDInnerRed = nullptr;
    TSpinEdit* UDInnerGreen = nullptr;
    TSpinEdit* UDInnerBlue = nullptr;
    TImage* Image3 = nullptr;
    TSpinEdit* SpinEdit2 = nullptr;
    TSpinEdit* SpinEdit3 = nullptr;
    TSpinEdit* SpinEdit4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    TImage* Image4 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QToolButton* BtnZoomOut = nullptr;
    QToolButton* BtnZoomIn = nullptr;
    QToolButton* BtnZoomFit = nullptr;
    QToolButton* BtnZoomOriginal = nullptr;
    QLabel* ZoomLabel = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;
    TSpinEdit* SpinEdit5 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button1 = nullptr;
    QToolButton* BtnRecentPictures = nullptr;
    QMenu* PMRecentPictures = nullptr;
    QPushButton* Button2 = nullptr;
    // Saves shrunk as the batch settings' resize says; off at every start.
    QCheckBox* CheckBoxSaveResized = nullptr;
    QPushButton* BtnApply = nullptr;

    TForm34* Form34 = nullptr;

    QMenu* PMRenderProperties = nullptr;
    QAction* MIRenderQualityLow = nullptr;
    QAction* MIRenderQualityMedium = nullptr;
    QAction* MIRenderQualityHigh = nullptr;
    QAction* MIRenderSmoothNone = nullptr;
    QAction* MIRenderSmoothAAS = nullptr;
    QAction* MIRenderSmoothHigh = nullptr;
    QAction* Clearpaintbox1 = nullptr;
    QAction* MIUndo = nullptr;
    QAction* MIRedo = nullptr;
};

}  // namespace marquetta
