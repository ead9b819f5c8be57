#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/image/picture_metadata.h"
#include "gui/batch/batch_run.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace marquetta {

class TFrmMain;
class TForm1;
class TImage;
class TPanel;

// The "Pictures" page of the main window: the picture list with its tool bar,
// its pop-up menu and the preview, the batch settings dialog and the batch run.
class PicturesPage : public QWidget {
    Q_OBJECT
  public:
    // The page lives inside `window` and goes with it.
    explicit PicturesPage(TFrmMain& window, QWidget* parent = nullptr);

    // The file behind a row, kept with the row and shown in no column.
    static QString FullPath(const QTreeWidgetItem* row);
    // The folder the row's file was added from, which its result's path under
    // an output folder counts from: the folder of "Add folder with
    // subfolders", or else the file's own folder.
    static QString BaseFolder(const QTreeWidgetItem* row);

    // One row per path, in order: the name, its size text and the full path;
    // `base` is the folder they were added from with their subfolders.
    void AppendListRows(const QStringList& paths, const QString& base = QString());
    // The row's picture scaled to exactly the preview's size; the panel's hint
    // names the file. A file that cannot be read leaves the preview as it was.
    // With "Show the mark" checked and no run going, the picture carries the
    // mark as the batch would write it.
    void ShowPreview(QTreeWidgetItem* row);
    // The same from a reduced decode made before (empty: it could not be read).
    void ShowPreview(QTreeWidgetItem* row, const QImage& decoded);
    // The size the preview's decode must cover.
    QSize PreviewSize() const;
    // Files done of files selected, beside the title's progress text.
    void ShowProgress(int done, int selected);

    TForm1* BatchSettings() const { return Form1; }
    bool BatchRunning() const { return run_.Running(); }

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void Addfiles1Click();
    void Addfolder1Click();
    // Adds the pictures of a chosen folder and of all its subfolders.
    void Addfolderwithsubfolders1Click();
    void Deletefile1Click();
    void Clearlist1Click();
    void Selectall1Click();
    void Loadimageaspicture1Click();
    void Loadimageastextfon1Click();
    void ListView1Click();
    void ListView1DblClick();
    // Ends a running batch after the file in hand.
    void Stop1Click();

    QTreeWidget* ListView1 = nullptr;

  private:
    void BuildImageList();
    QWidget* BuildToolBar();
    QWidget* BuildRunStrip();
    void BuildListView();
    QWidget* BuildPreview();
    void BuildPopupMenu();
    void ConnectHandlers();
    QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& hint,
                                 const QIcon& icon, int left);
    // The first selected row in list order, or none.
    QTreeWidgetItem* FirstSelectedRow() const;
    // While a batch runs, the commands that change the list and a second start
    // are disabled and the stop command and the progress are shown.
    void SetRunning(bool running);

    // The preview with the mark and its following of the selection
    // (pictures_page_preview.cpp).
    QWidget* BuildPreviewOptions();
    void ConnectPreviewFollowing();
    void ShowMarkedPreview(QTreeWidgetItem* row);
    // The row's {n}: its place among the selected rows, as a run numbers them.
    int SelectedPlace(const QTreeWidgetItem* row) const;
    // Shows the first selected row unless it is shown already, as it is now.
    void FollowSelection();
    // The style or the choice changed: the preview is redrawn once seen.
    void PreviewOutdated();
    void showEvent(QShowEvent* event) override;

    TFrmMain& window_;
    BatchRun run_;
    bool closeAfterRun_ = false;

    // Eight pictures: a row, then the menu items' pictures 1 to 7.
    QList<QIcon> ImageList1;
    TForm1* Form1 = nullptr;

    QFrame* Panel5 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QFrame* Bevel1 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QFrame* Panel6 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QToolButton* SpeedButton9 = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* Image5 = nullptr;
    QCheckBox* CheckBoxPreviewMark = nullptr;
    QLabel* LblPreviewNote = nullptr;
    QTimer* previewFollow_ = nullptr;
    // The file the preview shows, and whether it shows it as things are now.
    QString shownPath_;
    bool shownOutdated_ = false;
    // The last source decoded for the preview with the mark, so that a change
    // of the style draws again without reading the file again.
    std::optional<DecodedPicture> markedSource_;
    QString markedSourcePath_;

    QMenu* PopupMenu1 = nullptr;
    QAction* Addfiles1 = nullptr;
    QAction* Addfolder1 = nullptr;
    QAction* Addfolderwithsubfolders1 = nullptr;
    QAction* Deletefile1 = nullptr;
    QAction* Clearlist1 = nullptr;
    QAction* Selectall1 = nullptr;
    QAction* Loadimageaspicture1 = nullptr;
    QAction* Loadimageastextfon1 = nullptr;
    QAction* Stop1 = nullptr;
};

}  // namespace marquetta
