#include "gui/batch/batch_run.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include "gui/app/frm_main.h"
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

}  // namespace

BatchRun::BatchRun(TFrmMain& window, PicturesPage& page) : window_(window), page_(page) {}

void BatchRun::Run() {
    const RunningScope scope(running_, stopRequested_);
    window_.SetBatchMode(true);
    const int rowCount = page_.ListView1->topLevelItemCount();
    int processed = 0;
    for (int index = 0; index < rowCount && !stopRequested_; ++index) {
        const QTreeWidgetItem* row = page_.ListView1->topLevelItem(index);
        if (row == nullptr || !row->isSelected()) continue;
        ++processed;
        ProcessRow(index, processed);
        QCoreApplication::processEvents();
    }
}

void BatchRun::ProcessRow(int index, int processed) {
    QTreeWidgetItem* row = page_.ListView1->topLevelItem(index);
    const QString fileName = PicturesPage::FullPath(row);
    page_.ShowPreview(row);
    window_.LoadWorkingPicture(fileName);
    window_.ResetClearBackground();
    window_.CaptureStyle();
    window_.RenderWatermark();
    page_.SaveBatchResult(fileName);
    const int selected = static_cast<int>(page_.ListView1->selectedItems().size());
    window_.setWindowTitle(QStringLiteral("Marquetta (%1 of %2 processed)")
                               .arg(QString::number(processed), QString::number(selected)));
    page_.ShowProgress(processed, selected);
}

}  // namespace marquetta
