#include "gui/batch/batch_run.h"

#include <QCoreApplication>
#include <QSet>
#include <QTreeWidget>
#include <optional>

#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/errors.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"

namespace marquetta {

namespace {

// Clears the running state however the loop ends, an error included.
class RunningScope {
  public:
    RunningScope(bool& running, bool& stopRequested) : running_(running), stop_(stopRequested) {
        running_ = true;
        stop_ = false;
    }
    ~RunningScope() {
        running_ = false;
        stop_ = false;
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

  private:
    bool& running_;
    bool& stop_;
};

// Outside a batch run the working picture is the first and only one.
class BatchPositionScope {
  public:
    explicit BatchPositionScope(TFrmMain& window) : window_(window) {}
    ~BatchPositionScope() { window_.SetBatchPosition(1); }
    BatchPositionScope(const BatchPositionScope&) = delete;
    BatchPositionScope& operator=(const BatchPositionScope&) = delete;

  private:
    TFrmMain& window_;
};

}  // namespace

BatchRun::BatchRun(TFrmMain& window, PicturesPage& page) : window_(window), page_(page) {}

void BatchRun::Run() {
    const RunningScope scope(running_, stopRequested_);
    const BatchPositionScope positionScope(window_);
    window_.SetBatchMode(true);
    refused_ = RefuseCollidingRows();
    WarnOfUnknownVariables();
    const int rowCount = page_.ListView1->topLevelItemCount();
    int processed = 0;
    for (int index = 0; index < rowCount && !stopRequested_; ++index) {
        const QTreeWidgetItem* row = page_.ListView1->topLevelItem(index);
        if (row == nullptr || !row->isSelected()) continue;
        if (refused_.contains(PicturesPage::FullPath(row))) continue;
        ++processed;
        ProcessRow(index, processed);
        QCoreApplication::processEvents();
    }
    prefetch_.Discard();
}

// A damaged source is never replaced by a stamped copy of its grey decode:
// that ends the run like any file that cannot be processed. Under a new name
// it is stamped, and the user is told.
void BatchRun::RefuseOrWarnOfDamage(const QString& fileName) {
    const QString& damage = window_.SourceDamage();
    if (damage.isEmpty()) return;
    const TForm1& options = *page_.BatchSettings();
    const BatchPlan plan =
        MakeBatchPlan({fileName}, options.FormatIndex(), options.MakeBackup(), nullptr);
    if (plan.Files.first().ReplacesSource) {
        const Failure failure = DamagedSourceNotReplaced(fileName, damage);
        throw UserError(failure.Message, failure.Detail);
    }
    window_.DialogsSeam().Message(&window_, MessageKind::Warning,
                                  DamagedSourceStamped(fileName, damage));
}

// A variable is unknown by its name alone, so it is told once for the run,
// not for every file.
void BatchRun::WarnOfUnknownVariables() {
    window_.CaptureStyle();
    const QStringList unknown = window_.UnknownVariables();
    if (unknown.isEmpty()) return;
    window_.DialogsSeam().Message(
        &window_, MessageKind::Warning,
        QStringLiteral("The text holds names in braces that are no variable; they are drawn as "
                       "written: %1")
            .arg(unknown.join(QLatin1Char(' '))));
}

// The next row the loop will stamp if nothing changes meanwhile; its decode
// runs beside this file's render and write.
void BatchRun::PrefetchRowAfter(int index) {
    const int rowCount = page_.ListView1->topLevelItemCount();
    for (int next = index + 1; next < rowCount; ++next) {
        const QTreeWidgetItem* row = page_.ListView1->topLevelItem(next);
        const QString fileName = PicturesPage::FullPath(row);
        if (!row->isSelected() || refused_.contains(fileName)) continue;
        prefetch_.Start(fileName, page_.PreviewSize());
        return;
    }
}

// Rows whose results would overwrite another picture or the result of an
// earlier row, or that are an earlier row's picture again, would lose a
// picture or stamp one twice: they are named once, before anything is
// written, and skipped.
QSet<QString> BatchRun::RefuseCollidingRows() {
    QStringList sources;
    for (int index = 0; index < page_.ListView1->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* row = page_.ListView1->topLevelItem(index);
        if (row->isSelected()) sources << PicturesPage::FullPath(row);
    }
    const TForm1& options = *page_.BatchSettings();
    const BatchPlan plan =
        MakeBatchPlan(sources, options.FormatIndex(), options.MakeBackup(), nullptr);
    RemoveStaleTemporaryFiles(plan);
    QSet<QString> refused;
    QStringList reasons;
    positions_.clear();
    for (const PlannedFile& file : plan.Files) {
        if (!positions_.contains(file.Source)) positions_.insert(file.Source, file.Position);
        if (file.Refusal.isEmpty()) continue;
        refused.insert(file.Source);
        reasons << file.Refusal;
    }
    if (!reasons.isEmpty()) {
        window_.DialogsSeam().Message(
            &window_, MessageKind::Warning,
            QCoreApplication::translate(
                "marquetta::BatchRun",
                "%1 selected picture(s) will be skipped: their results would "
                "overwrite other pictures or the results of pictures before them.")
                .arg(reasons.size()),
            reasons.join(QLatin1Char('\n')));
    }
    return refused;
}

void BatchRun::ProcessRow(int index, int processed) {
    QTreeWidgetItem* row = page_.ListView1->topLevelItem(index);
    const QString fileName = PicturesPage::FullPath(row);
    // The decode made ahead counts only for this very file, unchanged.
    std::optional<PicturePrefetch::Decoded> ahead = prefetch_.Take(fileName);
    if (ahead) {
        page_.ShowPreview(row, ahead->Thumbnail);
        ahead->Thumbnail = QImage();
        if (ahead->PictureError) std::rethrow_exception(ahead->PictureError);
        window_.UseWorkingPicture(std::move(ahead->Picture), fileName);
    } else {
        page_.ShowPreview(row);
        window_.LoadWorkingPicture(fileName);
    }
    PrefetchRowAfter(index);
    RefuseOrWarnOfDamage(fileName);
    window_.SetBatchPosition(positions_.value(fileName, processed));
    window_.ResetClearBackground();
    window_.CaptureStyle();
    if (const std::optional<Failure> failure = window_.RenderWatermark()) {
        throw UserError(
            QCoreApplication::translate("marquetta::BatchRun", "Cannot stamp \"%1\": %2")
                .arg(fileName, failure->Message),
            failure->Detail);
    }
    page_.SaveBatchResult(fileName);
    const int selected = static_cast<int>(page_.ListView1->selectedItems().size());
    window_.setWindowTitle(
        QCoreApplication::translate("marquetta::BatchRun", "Marquetta (%1 of %2 processed)")
            .arg(QString::number(processed), QString::number(selected)));
    page_.ShowProgress(processed, selected);
}

}  // namespace marquetta
