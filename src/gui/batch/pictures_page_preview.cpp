#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <new>

#include "core/batch/stamp_preview.h"
#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "gui/app/frm_main.h"
#include "gui/batch/design_scale.h"
#include "gui/batch/pictures_page.h"

namespace marquetta {

namespace {

// A change of the style comes in runs (a drag of the mark, typing): the
// preview is drawn again once the run pauses, not for every step.
constexpr int kRestyledAfterMs = 150;

}  // namespace

QWidget* PicturesPage::BuildPreviewOptions() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("PreviewOptions"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(DesignScaled(this, 4), 0, DesignScaled(this, 4), 0);
    CheckBoxPreviewMark = new QCheckBox(tr("Show the mark"));
    CheckBoxPreviewMark->setObjectName(QStringLiteral("CheckBoxPreviewMark"));
    CheckBoxPreviewMark->setToolTip(
        tr("Show the selected picture with the watermark as the batch will write it"));
    row->addWidget(CheckBoxPreviewMark);
    LblPreviewNote = new QLabel;
    LblPreviewNote->setObjectName(QStringLiteral("LblPreviewNote"));
    LblPreviewNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblPreviewNote->setWordWrap(true);
    row->addWidget(LblPreviewNote, 1);
    return strip;
}

// The preview follows the selection however it changes (keys, select all,
// deletion); a click shows its row at once. Changes that come together (a
// key held down, a click's press and release) show one picture.
void PicturesPage::ConnectPreviewFollowing() {
    previewFollow_ = new QTimer(this);
    previewFollow_->setSingleShot(true);
    connect(previewFollow_, &QTimer::timeout, this, &PicturesPage::FollowSelection);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { previewFollow_->start(0); });
    connect(CheckBoxPreviewMark, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) markedSource_.reset();
        PreviewOutdated();
    });
    connect(&window_, &TFrmMain::Rendered, this, [this] {
        if (CheckBoxPreviewMark->isChecked()) PreviewOutdated();
    });
}

void PicturesPage::PreviewOutdated() {
    if (shownPath_.isEmpty()) return;
    shownOutdated_ = true;
    if (isVisible()) previewFollow_->start(kRestyledAfterMs);
}

void PicturesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOutdated_) previewFollow_->start(0);
}

// A run shows each file as it stamps it.
void PicturesPage::FollowSelection() {
    if (run_.Running()) return;
    QTreeWidgetItem* row = FirstSelectedRow();
    if (row == nullptr) return;
    if (FullPath(row) == shownPath_ && !shownOutdated_) return;
    ShowPreview(row);
}

int PicturesPage::SelectedPlace(const QTreeWidgetItem* row) const {
    int place = 0;
    for (int index = 0; index < ListView1->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* listed = ListView1->topLevelItem(index);
        if (listed->isSelected()) ++place;
        if (listed == row) return qMax(place, 1);
    }
    return 1;
}

// Drawn by the batch's own step on the source decoded as the batch decodes
// it, then scaled as every preview is. A source the batch could not read
// leaves the preview as it was and says why.
void PicturesPage::ShowMarkedPreview(QTreeWidgetItem* row) {
    const BatchRun::PreviewJob preview = run_.JobForPreview();
    PlannedFile file;
    file.Source = FullPath(row);
    file.Position = SelectedPlace(row);
    StampPreview stamped;
    try {
        if (!markedSource_ || markedSourcePath_ != file.Source) {
            markedSource_.reset();
            Result<DecodedPicture> loaded =
                LoadDecodedPicture(file.Source, InputOptionsOfJob(preview.Job));
            if (!loaded) {
                ShowPreview(row, QImage());
                LblPreviewNote->setText(loaded.Problem().Message);
                return;
            }
            markedSource_ = std::move(*loaded);
            markedSourcePath_ = file.Source;
        }
        stamped = PreviewStamp(*markedSource_, file, preview.Job);
    } catch (const std::bad_alloc&) {
        ShowPreview(row, QImage());
        return;
    }
    ShowPreview(row, stamped.Picture);
    if (preview.Problem) {
        LblPreviewNote->setText(preview.Problem->Message);
    } else if (stamped.Problem) {
        LblPreviewNote->setText(stamped.Problem->Message);
    } else if (preview.Job.RandomPlacement) {
        LblPreviewNote->setText(tr("Placement: random for each picture"));
    }
}

}  // namespace marquetta
