#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QTreeWidget>

#include "core/batch/folder_scan.h"
#include "core/settings/all_formats_setting.h"
#include "gui/app/drop_handling.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/pictures_page.h"

namespace marquetta {

namespace {

bool IsPictureFile(const QString& path, PictureInputs inputs) {
    return IsPictureFileName(path, inputs) && QFileInfo(path).isFile();
}

}  // namespace

PictureInputs TFrmMain::PictureInputsSetting() const {
    return ReadPictureInputsSetting(IniContent::FromFile(SettingsFileName()));
}

// Pictures dropped on the view open the first of them, as "Open image ..."
// opens the first file chosen; files and folders dropped on the picture list
// are added as "Add files ..." and "Add folder ..." add them. Nothing is taken
// while a batch runs.
void TFrmMain::InstallDropTargets() {
    auto* page = TabSheet2->findChild<PicturesPage*>();

    new DropTarget(
        ScrollBox1->viewport(),
        [this, page](const QStringList& paths) {
            QStringList pictures;
            if (page->BatchRunning()) return pictures;
            const PictureInputs inputs = PictureInputsSetting();
            for (const QString& path : paths)
                if (IsPictureFile(path, inputs)) pictures << path;
            return pictures;
        },
        [this, page](const QStringList& pictures) {
            if (page->BatchRunning()) return;
            ShowingErrors(*dialogs_, this, [&] { return OpenWorkingPicture(pictures.first()); });
        });

    new DropTarget(
        page->ListView1->viewport(),
        [this, page](const QStringList& paths) {
            QStringList taken;
            if (page->BatchRunning()) return taken;
            const PictureInputs inputs = PictureInputsSetting();
            for (const QString& path : paths)
                if (IsPictureFile(path, inputs) || QFileInfo(path).isDir()) taken << path;
            return taken;
        },
        [this, page](const QStringList& paths) {
            if (page->BatchRunning()) return;
            QStringList rows;
            for (const QString& path : paths) {
                if (QFileInfo(path).isDir()) {
                    // A folder becomes the folder chooser's next start, as
                    // one chosen there does.
                    SetLastPath(QDir::toNativeSeparators(path));
                    ScanFolder(LastPath, rows, PictureInputsSetting());
                } else {
                    rows << path;
                }
            }
            page->AppendListRows(rows);
        });
}

}  // namespace marquetta
