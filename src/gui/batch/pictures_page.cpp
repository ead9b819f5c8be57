/*
 * Builds the Batch page: a toolbar, a run strip with progress and Stop, the picture list, a
 * preview with its options, and a context menu whose file commands forward to the toolbar buttons.
 * Each list row keeps its full path, its size in bytes and, for folder-tree adds, its base folder
 * in item data roles, which FullPath and BaseFolder read back. Starting a batch disables the
 * commands that change the list and calls BatchRun::Run on the GUI thread. When Run returns, those
 * commands are enabled again, and a close asked for during the run is carried out. The batch
 * settings dialog is created once here, and its options are linked to the settings file.
 */
#include "gui/batch/pictures_page.h"
#include "gui/app/theme_icon.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "core/batch/folder_scan.h"
#include "core/batch/folder_tree_scan.h"
#include "core/errors.h"
#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_image.h"
#include "core/image/preview_source.h"
#include "core/native_path.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/app/image_view.h"
#include "gui/batch/all_formats_option.h"
#include "gui/batch/batch_dialog_settings.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/caption_panel.h"
#include "gui/batch/design_scale.h"
#include "gui/batch/jpeg_results_option.h"
#include "gui/batch/keep_metadata_option.h"
#include "gui/batch/list_sorting.h"
#include "gui/batch/output_quality_option.h"
#include "gui/batch/resize_option.h"
#include "gui/batch/results_folder_box.h"
#include "gui/batch/results_folder_option.h"
#include "gui/batch/rights_option.h"

namespace marquetta {

namespace {

// Where a row keeps its full path, which no column shows.
constexpr int kPathRole = Qt::UserRole;
// Where a row added with its folder's subfolders keeps that folder.
constexpr int kBaseRole = Qt::UserRole + 2;

}  // namespace

PicturesPage::PicturesPage(TFrmMain& window, QWidget* parent)
    : QWidget(parent), window_(window), run_(window, *this) {
    setObjectName(QStringLiteral("PicturesPage"));
    // This must run first, because the toolbar and the menu take their icons from ImageList1 by
    // index.
    BuildImageList();
    // The dialog's parent is the main window, not this page, so the window owns it.
    Form1 = new TForm1(&window_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(BuildToolBar());
    column->addWidget(BuildRunStrip());
    // The list must exist before BuildPopupMenu, which attaches the shortcut actions to ListView1.
    BuildListView();
    column->addWidget(ListView1, 1);
    column->addWidget(BuildPreview());
    column->addWidget(BuildPreviewOptions());
    BuildPopupMenu();
    ConnectHandlers();
    ConnectPreviewFollowing();
    // Hides the run strip and disables Stop until a run begins.
    SetRunning(false);

    // The render asks for a random placement only while a batch runs.
    window_.RandomPlacementRequested = [form = Form1] { return form->RandomPlacement(); };
    ConnectKeepMetadataOption(window_, *Form1);
    ConnectJpegResultsOption(window_, *Form1);
    ConnectAllFormatsOption(window_, *Form1);
    ConnectResultsFolderOption(window_, *Form1);
    ConnectResizeOption(window_, *Form1);
    ConnectOutputQualityOption(window_, *Form1);
    ConnectRightsOption(window_, *Form1);
    ConnectBatchDialogSettings(window_, *Form1);
    // Closing the window during a run waits for the file in hand.
    window_.DeferClose = [this] {
        // Returning true defers the close: SpeedButton8Click sees closeAfterRun_ once Run returns
        // and closes the window then.
        if (!run_.Running()) return false;
        closeAfterRun_ = true;
        run_.RequestStop();
        return true;
    };
}

void PicturesPage::BuildImageList() {
    // The indices used elsewhere are 0 for rows, 1 add files, 2 folders, 3 delete, 4 clear, 5 load
    // as picture, 6 load as fill and 7 select all.
    ImageList1 = {
        ThemeIcon(this, "image-x-generic", QStyle::SP_FileIcon),
        ThemeIcon(this, "document-open", QStyle::SP_DialogOpenButton),
        ThemeIcon(this, "folder-open", QStyle::SP_DirOpenIcon),
        ThemeIcon(this, "list-remove", QStyle::SP_DialogDiscardButton),
        ThemeIcon(this, "edit-clear", QStyle::SP_TrashIcon),
        ThemeIcon(this, "insert-image", QStyle::SP_FileDialogContentsView),
        ThemeIcon(this, "format-fill-color", QStyle::SP_FileDialogDetailedView),
        ThemeIcon(this, "edit-select-all", QStyle::SP_DialogApplyButton),
    };
}

QToolButton* PicturesPage::MakeSpeedButton(QWidget* parent, const char* name, const QString& hint,
                                           const QIcon& icon, int left) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    // With no focus, a click on a toolbar button leaves the keyboard focus on the list, so the
    // list's shortcuts keep working.
    button->setFocusPolicy(Qt::NoFocus);
    // Places the button by absolute geometry in design coordinates. At 96 DPI a left of 64 becomes
    // x = qRound(51.2) = 51, and every button is 25 by 25 design pixels at y 8.
    button->setGeometry(DesignScaled(this, left), DesignScaled(this, 8), DesignScaled(this, 25),
                        DesignScaled(this, 25));
    return button;
}

QWidget* PicturesPage::BuildToolBar() {
    Panel5 = new QFrame;
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::NoFrame);
    // The height is fixed because the buttons are placed by geometry and no layout sizes this
    // panel.
    Panel5->setFixedHeight(DesignScaled(this, 41));
    SpeedButton1 = MakeSpeedButton(Panel5, "SpeedButton1", tr("Add files ..."), ImageList1[1], 16);
    SpeedButton2 = MakeSpeedButton(Panel5, "SpeedButton2", tr("Add folder ..."), ImageList1[2], 64);
    SpeedButton3 = MakeSpeedButton(Panel5, "SpeedButton3", tr("Delete file"), ImageList1[3], 112);
    SpeedButton4 = MakeSpeedButton(Panel5, "SpeedButton4", tr("Clear list"), ImageList1[4], 160);
    Bevel1 = new QFrame(Panel5);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::VLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    // The bevel is 2 pixels wide at any scale, while its position and height scale.
    Bevel1->setGeometry(DesignScaled(this, 208), DesignScaled(this, 8), 2, DesignScaled(this, 25));
    SpeedButton7 =
        MakeSpeedButton(Panel5, "SpeedButton7", tr("Batch processing settings ..."),
                        ThemeIcon(this, "configure", QStyle::SP_FileDialogListView), 240);
    SpeedButton8 =
        MakeSpeedButton(Panel5, "SpeedButton8", tr("Start batch images processing"),
                        ThemeIcon(this, "media-playback-start", QStyle::SP_MediaPlay), 288);
    return Panel5;
}

QWidget* PicturesPage::BuildRunStrip() {
    Panel6 = new QFrame;
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(Panel6);
    row->setContentsMargins(DesignScaled(this, 16), 0, DesignScaled(this, 8), 0);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Shows the value and the maximum, for example "3 of 10".
    ProgressBar1->setFormat(tr("%v of %m"));
    row->addWidget(ProgressBar1, 1);

    Stop1 =
        new QAction(ThemeIcon(this, "media-playback-stop", QStyle::SP_MediaStop), tr("Stop"), this);
    Stop1->setObjectName(QStringLiteral("Stop1"));
    Stop1->setToolTip(tr("Stop batch images processing"));
    Stop1->setShortcut(Qt::Key_Escape);
    Stop1->setShortcutContext(Qt::WindowShortcut);
    // On the window, so Esc works whatever page or control has the focus.
    window_.addAction(Stop1);
    SpeedButton9 = new QToolButton;
    SpeedButton9->setDefaultAction(Stop1);
    SpeedButton9->setObjectName(QStringLiteral("SpeedButton9"));
    SpeedButton9->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton9->setFocusPolicy(Qt::NoFocus);
    row->addWidget(SpeedButton9);
    return Panel6;
}

void PicturesPage::BuildListView() {
    ListView1 = new QTreeWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({tr("File Name"), tr("File Size")});
    ListView1->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // Without a stretching last section, both columns keep the design widths set below.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setColumnWidth(0, DesignScaled(this, 215));
    ListView1->setColumnWidth(1, DesignScaled(this, 80));
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Header clicks are refused while a run is going, because the run walks the rows in list order
    // and a sort would reorder them under it.
    SortOnHeaderClicks(ListView1, [this] { return !run_.Running(); });
}

QWidget* PicturesPage::BuildPreview() {
    Panel1 = new TPanel(tr("Preview"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setFixedHeight(DesignScaled(this, 231));
    Image5 = new TImage;
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->SetAutoSize(false);
    // Neither auto-size nor stretch is used, because ShowPreview draws the thumbnail into a canvas
    // of the widget's own fixed size.
    Image5->SetStretch(false);
    // A fixed size, so every thumbnail has the same size whether or not the
    // page has ever been shown.
    Image5->setFixedSize(DesignScaled(this, 326), DesignScaled(this, 229));
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image5, 0, Qt::AlignCenter);
    return Panel1;
}

void PicturesPage::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto add = [this](const char* name, const QString& caption, const QKeySequence& shortcut,
                            int picture) {
        // The picture argument indexes ImageList1.
        QAction* item = PopupMenu1->addAction(ImageList1[picture], caption);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(shortcut);
        // The shortcuts act while the list has the keyboard focus.
        item->setShortcutContext(Qt::WidgetShortcut);
        // Only items with a shortcut are added to the list, since a widget shortcut fires only for
        // actions on the focused widget. The menu still shows the other items.
        if (!shortcut.isEmpty()) ListView1->addAction(item);
        return item;
    };
    Addfiles1 = add("Addfiles1", tr("Add files ..."), QKeySequence(Qt::Key_Insert), 1);
    Addfolder1 = add("Addfolder1", tr("Add folder ..."), QKeySequence(Qt::CTRL | Qt::Key_I), 2);
    Addfolderwithsubfolders1 = add("Addfolderwithsubfolders1", tr("Add folder with subfolders ..."),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), 2);
    Deletefile1 = add("Deletefile1", tr("Delete file"), QKeySequence(Qt::Key_Delete), 3);
    Clearlist1 = add("Clearlist1", tr("Clear list"), QKeySequence(Qt::CTRL | Qt::Key_D), 4);
    Selectall1 = add("Selectall1", tr("Select all"), QKeySequence(Qt::CTRL | Qt::Key_A), 7);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Loadimageaspicture1 =
        add("Loadimageaspicture1", tr("Load image as picture"), QKeySequence(), 5);
    Loadimageastextfon1 =
        add("Loadimageastextfon1", tr("Load image as watermark fill"), QKeySequence(), 6);
}

void PicturesPage::ConnectHandlers() {
    connect(SpeedButton1, &QToolButton::clicked, this, &PicturesPage::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &PicturesPage::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &PicturesPage::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &PicturesPage::SpeedButton4Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &PicturesPage::SpeedButton7Click);
    connect(SpeedButton8, &QToolButton::clicked, this, &PicturesPage::SpeedButton8Click);
    connect(Addfiles1, &QAction::triggered, this, &PicturesPage::Addfiles1Click);
    connect(Addfolder1, &QAction::triggered, this, &PicturesPage::Addfolder1Click);
    connect(Addfolderwithsubfolders1, &QAction::triggered, this,
            &PicturesPage::Addfolderwithsubfolders1Click);
    connect(Deletefile1, &QAction::triggered, this, &PicturesPage::Deletefile1Click);
    connect(Clearlist1, &QAction::triggered, this, &PicturesPage::Clearlist1Click);
    connect(Selectall1, &QAction::triggered, this, &PicturesPage::Selectall1Click);
    connect(Loadimageaspicture1, &QAction::triggered, this,
            &PicturesPage::Loadimageaspicture1Click);
    connect(Loadimageastextfon1, &QAction::triggered, this,
            &PicturesPage::Loadimageastextfon1Click);
    connect(Stop1, &QAction::triggered, this, &PicturesPage::Stop1Click);
    connect(ListView1, &QTreeWidget::itemClicked, this, &PicturesPage::ListView1Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &PicturesPage::ListView1DblClick);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](QPoint position) {
        // The position arrives in viewport coordinates, so it is mapped from the viewport and not
        // from the list widget.
        PopupMenu1->popup(ListView1->viewport()->mapToGlobal(position));
    });
}

QString PicturesPage::FullPath(const QTreeWidgetItem* row) {
    return row->data(0, kPathRole).toString();
}

QString PicturesPage::BaseFolder(const QTreeWidgetItem* row) {
    const QString base = row->data(0, kBaseRole).toString();
    if (!base.isEmpty()) return base;
    const QString path = FullPath(row);
    // Without a stored base, the folder is the path up to its last slash: "/pics/a.jpg" gives
    // "/pics". For "/a.jpg" the slash is at 0, and the length is raised to 1, which gives "/".
    return path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 1));
}

QTreeWidgetItem* PicturesPage::FirstSelectedRow() const {
    // Scans in list order, so the result is the topmost selected row, not the row that was clicked
    // first.
    for (int index = 0; index < ListView1->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = ListView1->topLevelItem(index);
        if (row->isSelected()) return row;
    }
    return nullptr;
}

// A file already in the list is not added again: a batch would stamp it
// twice.
void PicturesPage::AppendListRows(const QStringList& paths, const QString& base) {
    // Repaints are held off while the rows are added and sorted, then turned back on once.
    ListView1->setUpdatesEnabled(false);
    QSet<QString> listed;
    for (int index = 0; index < ListView1->topLevelItemCount(); ++index)
        listed.insert(ListView1->topLevelItem(index)->data(0, kPathRole).toString());
    QList<QTreeWidgetItem*> rows;
    rows.reserve(paths.size());
    for (const QString& path : paths) {
        if (listed.contains(path)) continue;
        // Each added path joins the set, so a duplicate within paths itself is also skipped.
        listed.insert(path);
        auto* row = new QTreeWidgetItem;
        row->setIcon(0, ImageList1[0]);
        // A name that is not UTF-8 shows its odd bytes as \xHH; the row keeps
        // the name's real bytes for opening and writing.
        row->setText(0, DisplayPath(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)));
        const qint64 bytes = QueryFileSize(path);
        row->setText(1, FormatFileSize(static_cast<double>(bytes)));
        // The byte count is stored for sorting by size, since the formatted text would not sort by
        // size.
        row->setData(1, kFileSizeRole, bytes);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(0, kPathRole, path);
        // Only folder-tree adds pass a base; for other rows, BaseFolder falls back to the file's
        // own folder.
        if (!base.isEmpty()) row->setData(0, kBaseRole, base);
        rows << row;
    }
    ListView1->addTopLevelItems(rows);
    // Puts the new rows in place if a header click has sorted the list.
    KeepSorted(ListView1);
    ListView1->setUpdatesEnabled(true);
}

void PicturesPage::ShowPreview(QTreeWidgetItem* row) {
    // The marked preview is shown only outside a run; during a run the plain thumbnail is shown.
    if (CheckBoxPreviewMark->isChecked() && !run_.Running()) {
        ShowMarkedPreview(row);
        return;
    }
    // A JPEG is decoded at a reduced scale that still covers the preview,
    // never at its full size.
    // A preview that cannot be made is left empty; Qt's containers report a
    // failed allocation by throwing.
    QImage decoded;
    try {
        Result<QImage> thumbnail = DecodePreviewSource(
            FullPath(row), PreviewSize(),
            {window_.PictureInputsSetting(), window_.Style().BackgroundColor | 0xFF000000u});
        if (thumbnail) decoded = std::move(*thumbnail);
    } catch (const std::bad_alloc&) {
    }
    // Called even when decoding failed, so the row's caption, tooltip and shown path are still
    // updated.
    ShowPreview(row, decoded);
}

QSize PicturesPage::PreviewSize() const {
    return Image5->size();
}

void PicturesPage::ShowPreview(QTreeWidgetItem* row, const QImage& decoded) {
    QImage& canvas = Image5->MutablePicture();
    // A new white canvas is made only when its size differs from the widget's, which the fixed
    // size of Image5 limits to the first preview.
    if (canvas.size() != Image5->size()) {
        canvas = QImage(Image5->size(), QImage::Format_RGB32);
        canvas.fill(Qt::white);
    }
    if (!decoded.isNull()) {
        TGPGraphics graphics(&canvas);
        TGPImage image(decoded);
        // Asks for a thumbnail bounded by the canvas size and draws it at the top-left corner, at
        // the size it comes back with.
        const std::unique_ptr<TGPImage> thumbnail = image.GetImageThumbnail(
            static_cast<unsigned>(canvas.width()), static_cast<unsigned>(canvas.height()));
        graphics.DrawImageRect(thumbnail.get(), 0, 0,
                               static_cast<float>(thumbnail->GetImageWidth()),
                               static_cast<float>(thumbnail->GetImageHeight()));
    }
    Image5->PictureChanged();
    // Clearing the caption stops TPanel from drawing "Preview" behind the picture.
    Panel1->SetCaption(QString());
    Panel1->setToolTip(row->text(0));
    // These two fields record that the preview now matches this row's file.
    shownPath_ = FullPath(row);
    shownOutdated_ = false;
    LblPreviewNote->clear();
}

void PicturesPage::ShowProgress(int done, int selected) {
    // The maximum is set first because QProgressBar ignores a value outside its current range.
    ProgressBar1->setMaximum(selected);
    ProgressBar1->setValue(done);
}

void PicturesPage::SpeedButton1Click() {
    const QStringList files =
        window_.DialogsSeam().OpenFiles(&window_, window_.OpenDialogRequest());
    if (files.isEmpty()) return;
    AppendListRows(files);
}

void PicturesPage::SpeedButton2Click() {
    // A last path that is no longer an existing folder is cleared, so the folder dialog does not
    // start from it.
    if (!QFileInfo(window_.CurrentLastPath()).isDir()) window_.SetLastPath(QString());
    const QString folder = window_.DialogsSeam().ChooseFolder(&window_, tr("Directory tree"),
                                                              window_.CurrentLastPath());
    if (folder.isEmpty()) return;
    window_.SetLastPath(QDir::toNativeSeparators(folder));
    QStringList files;
    // Scans only the chosen folder, without its subfolders.
    ScanFolder(window_.CurrentLastPath(), files, window_.PictureInputsSetting());
    AppendListRows(files);
}

void PicturesPage::SpeedButton3Click() {
    if (FirstSelectedRow() == nullptr) return;
    ListView1->setUpdatesEnabled(false);
    int index = 0;
    // The index advances only when the row stays, because taking a row moves the rows after it up
    // by one.
    while (index < ListView1->topLevelItemCount()) {
        if (ListView1->topLevelItem(index)->isSelected())
            delete ListView1->takeTopLevelItem(index);
        else
            ++index;
    }
    ListView1->setUpdatesEnabled(true);
}

void PicturesPage::SpeedButton4Click() {
    ListView1->clear();
}

// The batch settings decide the mark's place (random or not).
void PicturesPage::SpeedButton7Click() {
    Form1->exec();
    // The settings may have changed the mark's placement, so a marked preview is flagged as out of
    // date.
    if (CheckBoxPreviewMark->isChecked()) PreviewOutdated();
}

void PicturesPage::SpeedButton8Click() {
    // Run lets events through, so this guard keeps a second run from starting inside the first.
    if (run_.Running()) return;
    if (ListView1->topLevelItemCount() == 0 || FirstSelectedRow() == nullptr) {
        window_.DialogsSeam().Message(&window_, MessageKind::Warning,
                                      tr("No images selected for processing!"));
        return;
    }
    ProgressBar1->setValue(0);
    // The starting maximum is the current selection count; ShowProgress resets it as the run
    // counts.
    ProgressBar1->setMaximum(static_cast<int>(ListView1->selectedItems().size()));
    SetRunning(true);
    // The failure Run returns, if any, is shown over the window, and the commands are enabled
    // again after it.
    ShowingErrors(window_.DialogsSeam(), &window_, [this] { return run_.Run(); });
    SetRunning(false);
    if (closeAfterRun_) {
        // The flag is cleared first, so it serves one deferred close only.
        closeAfterRun_ = false;
        window_.close();
    }
}

void PicturesPage::Addfiles1Click() {
    // The menu items click the toolbar buttons, so each command has one handler.
    SpeedButton1->click();
}

void PicturesPage::Addfolder1Click() {
    SpeedButton2->click();
}

void PicturesPage::Addfolderwithsubfolders1Click() {
    if (!QFileInfo(window_.CurrentLastPath()).isDir()) window_.SetLastPath(QString());
    const QString folder = window_.DialogsSeam().ChooseFolder(&window_, tr("Directory tree"),
                                                              window_.CurrentLastPath());
    if (folder.isEmpty()) return;
    window_.SetLastPath(QDir::toNativeSeparators(folder));
    QStringList files;
    // Scans the folder and its subfolders, also passing the results folder chosen in the batch
    // settings.
    ScanFolderTree(window_.CurrentLastPath(), files, window_.PictureInputsSetting(),
                   Form1->Results->OutputFolder());
    // The chosen folder becomes the base of every added row, for BaseFolder.
    AppendListRows(files, window_.CurrentLastPath());
}

void PicturesPage::Deletefile1Click() {
    SpeedButton3->click();
}

void PicturesPage::Clearlist1Click() {
    SpeedButton4->click();
}

void PicturesPage::Selectall1Click() {
    ListView1->selectAll();
}

void PicturesPage::Loadimageaspicture1Click() {
    const QTreeWidgetItem* row = FirstSelectedRow();
    if (row == nullptr) return;
    const QString fileName = FullPath(row);
    ShowingErrors(window_.DialogsSeam(), &window_,
                  [this, &fileName] { return window_.OpenWorkingPicture(fileName); });
}

void PicturesPage::Loadimageastextfon1Click() {
    const QTreeWidgetItem* row = FirstSelectedRow();
    if (row == nullptr) return;
    // The texture file is set before ClickApply, so the apply uses the new fill.
    window_.CheckTextureFill();
    window_.SetTextureFileName(FullPath(row));
    window_.ResetClearBackground();
    window_.ClickApply();
}

// A click reads the file again, also when its row is shown already.
void PicturesPage::ListView1Click() {
    // A click cancels any pending follow-up preview and drops the cached marked source before
    // reading the file again.
    previewFollow_->stop();
    markedSource_.reset();
    if (QTreeWidgetItem* row = FirstSelectedRow()) ShowPreview(row);
}

void PicturesPage::ListView1DblClick() {
    // A double-click loads the first selected row as the working picture, through the same action
    // as the menu.
    Loadimageaspicture1->trigger();
}

void PicturesPage::Stop1Click() {
    // This only raises the flag; the run stops after the file in hand has been written.
    run_.RequestStop();
}

void PicturesPage::SetRunning(bool running) {
    // Only Start and the commands that change the list are disabled. Settings, the preview and
    // loading a row stay usable while the run lets events through.
    for (QToolButton* command :
         {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton8})
        command->setEnabled(!running);
    for (QAction* command :
         {Addfiles1, Addfolder1, Addfolderwithsubfolders1, Deletefile1, Clearlist1})
        command->setEnabled(!running);
    Stop1->setEnabled(running);
    // The run strip with the progress and Stop is visible only while a run is going.
    Panel6->setVisible(running);
}

}  // namespace marquetta
