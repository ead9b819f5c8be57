#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

#include "core/image/picture_file.h"
#include "core/native_path.h"
#include "core/settings/recent_pictures.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"

namespace marquetta {

// A narrow arrow button that belongs to "Open image ...": its menu lists the
// pictures opened last, newest first.
void TFrmMain::BuildRecentPictures() {
    PMRecentPictures = new QMenu(this);
    PMRecentPictures->setObjectName(QStringLiteral("PMRecentPictures"));
    BtnRecentPictures = new QToolButton;
    BtnRecentPictures->setObjectName(QStringLiteral("BtnRecentPictures"));
    BtnRecentPictures->setToolTip(tr("Recent pictures"));
    BtnRecentPictures->setArrowType(Qt::DownArrow);
    BtnRecentPictures->setPopupMode(QToolButton::InstantPopup);
    BtnRecentPictures->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    BtnRecentPictures->setMenu(PMRecentPictures);
    connect(PMRecentPictures, &QMenu::aboutToShow, this, &TFrmMain::FillRecentPictures);
    ShowRecentPictures();
}

void TFrmMain::NoteRecentPicture(const QString& fileName) {
    recentPictures_ = AddRecentPicture(recentPictures_, QFileInfo(fileName).absoluteFilePath());
    ShowRecentPictures();
}

void TFrmMain::ShowRecentPictures() {
    BtnRecentPictures->setEnabled(!recentPictures_.isEmpty());
}

// The entries are made as the menu opens, never while one of them runs.
void TFrmMain::FillRecentPictures() {
    PMRecentPictures->clear();
    for (const QString& fileName : recentPictures_) {
        QString caption = QDir::toNativeSeparators(fileName);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = PMRecentPictures->addAction(caption);
        item->setData(fileName);
        connect(item, &QAction::triggered, this,
                [this, fileName] { RecentPictureClick(fileName); });
    }
}

// A picture that is gone since it was opened leaves the list with a note; one
// that is there but cannot be read is reported as "Open image ..." does.
void TFrmMain::RecentPictureClick(const QString& fileName) {
    if (!IsRegularFile(fileName)) {
        recentPictures_ = RemoveRecentPicture(recentPictures_, fileName);
        ShowRecentPictures();
        ShowNote(tr("%1 is no longer there; it was taken off the recent pictures.")
                     .arg(quotedPath(fileName)));
        return;
    }
    ShowingErrors(*dialogs_, this, [&] { return OpenWorkingPicture(fileName); });
}

}  // namespace marquetta
