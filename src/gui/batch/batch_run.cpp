#include "gui/batch/batch_run.h"

#include <QCoreApplication>
#include <QSet>
#include <QTreeWidget>
#include <optional>

#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/errors.h"
#include "core/settings/all_formats_setting.h"
#include "core/settings/ini_file.h"
#include "core/settings/rights_settings.h"
#include "core/settings/stamp_record_setting.h"
#include "gui/app/frm_main.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "gui/batch/resize_controls.h"
#include "gui/batch/results_folder_box.h"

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

std::optional<Failure> BatchRun::Run() {
    if (!HasResultsFolder() || !ConfirmUnknownVariables()) return std::nullopt;
    const RunningScope scope(running_, stopRequested_);
    const BatchPositionScope positionScope(window_);
    window_.SetBatchMode(true);
    refused_ = RefuseCollidingRows();
    const int rowCount = page_.ListView1->topLevelItemCount();
    int processed = 0;
    for (int index = 0; index < rowCount && !stopRequested_; ++index) {
        const QTreeWidgetItem* row = page_.ListView1->topLevelItem(index);
        if (row == nullptr || !row->isSelected()) continue;
        if (refused_.contains(PicturesPage::FullPath(row))) continue;
        ++processed;
        if (std::optional<Failure> failure = ProcessRow(index, processed)) return failure;
        QCoreApplication::processEvents();
    }
    prefetch_.Discard();
    return std::nullopt;
}

// A variable is unknown by its name alone, so it is told once for the run,
// not for every file, before anything is written: the user may cancel the
// run and mend the text.
bool BatchRun::ConfirmUnknownVariables() {
    window_.CaptureStyle();
    const QStringList unknown = window_.UnknownVariables();
    if (unknown.isEmpty()) return true;
    return window_.DialogsSeam().Confirm(
        &window_, MessageKind::Warning,
        QCoreApplication::translate("marquetta::BatchRun",
                                    "The text holds names in braces that are no variable; they "
                                    "are drawn as written: %1")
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
        prefetch_.Start(fileName, page_.PreviewSize(),
                        {ReadPictureInputsSetting(IniContent::FromFile(window_.SettingsFileName())),
                         window_.Style().BackgroundColor | 0xFF000000u,
                         page_.BatchSettings()->Resize->Choice().Box()});
        return;
    }
}

// "in this folder:" without a folder names no place for the results: the run
// does not start, so nothing lands where the user did not choose.
bool BatchRun::HasResultsFolder() {
    const ResultsFolderBox& results = *page_.BatchSettings()->Results;
    if (!results.InFolder() || !results.OutputFolder().isEmpty()) return true;
    window_.DialogsSeam().Message(
        &window_, MessageKind::Warning,
        QCoreApplication::translate("marquetta::BatchRun",
                                    "Choose the folder for the results in the batch settings, "
                                    "or write them beside the sources."));
    return false;
}

// The names a plan gives as the batch settings say now.
PlanOptions BatchRun::PlanOfWindow(int formatIndex, bool makeBackup) const {
    return {formatIndex, makeBackup, page_.BatchSettings()->Results->OutputFolder(),
            ReadPictureInputsSetting(IniContent::FromFile(window_.SettingsFileName()))};
}

// Rows whose results would overwrite another picture or the result of an
// earlier row, or that are an earlier row's picture again, would lose a
// picture or stamp one twice: they are named once, before anything is
// written, and skipped.
QSet<QString> BatchRun::RefuseCollidingRows() {
    QList<BatchSource> sources;
    for (int index = 0; index < page_.ListView1->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* row = page_.ListView1->topLevelItem(index);
        if (row->isSelected())
            sources << BatchSource{PicturesPage::FullPath(row), PicturesPage::BaseFolder(row)};
    }
    const TForm1& options = *page_.BatchSettings();
    const BatchPlan plan =
        MakeBatchPlan(sources, PlanOfWindow(options.FormatIndex(), options.MakeBackup()), nullptr);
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

// What the window shows of a file while the core stamps it: the working
// picture, then the view with the mark as the result will have it.
class BatchRun::WindowWatch : public StampObserver {
  public:
    WindowWatch(TFrmMain& window, const QString& fileName, const TFrmMain::Drawing& drawing)
        : window_(window), fileName_(fileName), drawing_(drawing) {}

    void Decoded(const DecodedPicture& picture) override {
        window_.UseWorkingPicture(picture, fileName_);
    }
    void Stamped(const QImage& picture) override { window_.ShowStamped(picture, drawing_); }

  private:
    TFrmMain& window_;
    const QString& fileName_;
    const TFrmMain::Drawing& drawing_;
};

// The job of one file, as the window's controls and the batch settings say
// now: both may change between files while the run goes on.
Result<StampJob> BatchRun::JobFromWindow(const TFrmMain::Drawing& drawing) const {
    const TForm1& options = *page_.BatchSettings();
    StampJob job;
    job.Style = window_.Style();
    job.Settings = drawing.Settings;
    job.FormatIndex = options.FormatIndex();
    job.MakeBackup = options.MakeBackup();
    job.RandomPlacement = drawing.AtRandomPlace;
    job.Metadata = window_.SaveMetadataChoice();
    // Read once for the job: this runs for every file of a run.
    const IniContent stored = IniContent::FromFile(window_.SettingsFileName());
    job.WriteStampRecord = ReadStampRecordSetting(stored);
    job.Jpeg = options.JpegResultsChoice();
    job.VerifyJpeg = options.VerifyJpegResults();
    job.Resize = options.Resize->Choice().Box();
    job.OutputQuality = options.OutputQuality();
    job.Inputs = ReadPictureInputsSetting(stored);
    Result<MetadataRights> rights = ReadRightsSetting(stored, window_.SettingsFileName());
    if (!rights) return rights.Problem();
    job.Rights = std::move(*rights);
    return job;
}

// A window that ran a batch stays in batch mode until its next render, and
// reading the drawing there would draw a random place: not for a preview.
BatchRun::PreviewJob BatchRun::JobForPreview() const {
    const bool batchMode = window_.IsBatchMode();
    window_.SetBatchMode(false);
    window_.CaptureStyle();
    TFrmMain::Drawing drawing = window_.ReadDrawing();
    window_.SetBatchMode(batchMode);
    drawing.Settings.ClearBackground = false;
    drawing.AtRandomPlace =
        !drawing.Settings.MousePlacement && page_.BatchSettings()->RandomPlacement();
    Result<StampJob> job = JobFromWindow(drawing);
    if (!job) return {StampJob(), job.Problem()};
    return {std::move(*job), drawing.TextureFailure};
}

std::optional<Failure> BatchRun::ProcessRow(int index, int processed) {
    QTreeWidgetItem* row = page_.ListView1->topLevelItem(index);
    const QString fileName = PicturesPage::FullPath(row);
    StampWatch watch;
    // The decode made ahead counts only for this very file, unchanged.
    std::optional<PicturePrefetch::Decoded> ahead = prefetch_.Take(fileName);
    if (ahead) {
        page_.ShowPreview(row, ahead->Thumbnail);
        ahead->Thumbnail = QImage();
        if (!ahead->Picture) return ahead->Picture.Problem();
        watch.Prefetched = std::move(*ahead->Picture);
    } else {
        page_.ShowPreview(row);
    }
    PrefetchRowAfter(index);
    window_.SetBatchPosition(positions_.value(fileName, processed));
    window_.ResetClearBackground();
    window_.CaptureStyle();
    const TFrmMain::Drawing drawing = window_.ReadDrawing();
    if (drawing.TextureFailure) {
        return Failure{CannotStamp(fileName, drawing.TextureFailure->Message),
                       drawing.TextureFailure->Detail};
    }
    const Result<StampJob> made = JobFromWindow(drawing);
    if (!made) return made.Problem();
    const StampJob& job = *made;
    // Planned again with the settings of this moment; the run's plan decided
    // which rows take part and their places.
    PlannedFile file = MakeBatchPlan({BatchSource{fileName, PicturesPage::BaseFolder(row)}},
                                     PlanOfWindow(job.FormatIndex, job.MakeBackup), nullptr)
                           .Files.first();
    file.Position = window_.CurrentBatchPosition();
    file.RandomPlace = {drawing.Settings.HorzPlacement, drawing.Settings.VertPlacement};
    WindowWatch watching(window_, fileName, drawing);
    watch.Observer = &watching;
    const StampOutcome outcome = StampFile(file, job, std::move(watch));
    if (outcome.Problem) {
        const QString message = outcome.DrawingFailed
                                    ? CannotStamp(fileName, outcome.Problem->Message)
                                    : outcome.Problem->Message;
        switch (outcome.Effect) {
            case FailureEffect::EndsRun:
                return Failure{message, outcome.Problem->Detail};
            case FailureEffect::ShownAndRunGoesOn:
                window_.DialogsSeam().Message(&window_, MessageKind::Error, message,
                                              outcome.Problem->Detail);
                break;
        }
    } else if (!outcome.Warning.isEmpty()) {
        window_.DialogsSeam().Message(&window_, MessageKind::Warning, outcome.Warning);
    }
    const int selected = static_cast<int>(page_.ListView1->selectedItems().size());
    window_.setWindowTitle(
        QCoreApplication::translate("marquetta::BatchRun", "Marquetta (%1 of %2 processed)")
            .arg(QString::number(processed), QString::number(selected)));
    page_.ShowProgress(processed, selected);
    return std::nullopt;
}

QString BatchRun::CannotStamp(const QString& fileName, const QString& cause) {
    return QCoreApplication::translate("marquetta::BatchRun", "Cannot stamp \"%1\": %2")
        .arg(fileName, cause);
}

}  // namespace marquetta
