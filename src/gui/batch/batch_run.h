#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

#include "core/batch/stamp_file.h"
#include "core/errors.h"
#include "core/image/picture_prefetch.h"
#include "gui/app/frm_main.h"

namespace marquetta {

class PicturesPage;

// The batch loop over the picture list. It runs on the GUI thread and lets the
// window's events in between files, so the user can change the style, the
// selection or the batch settings, or ask it to stop, while it runs.
class BatchRun {
  public:
    BatchRun(TFrmMain& window, PicturesPage& page);

    // Stamps every row that is selected when the loop reaches it, bounded by
    // the row count at the start. Each file is stamped by the core's per-file
    // step; a failure that ends the run is returned (the results written
    // before it stay), one that lets it go on is shown.
    std::optional<Failure> Run();

    bool Running() const { return running_; }
    // Ends the run once the file in hand is written.
    void RequestStop() { stopRequested_ = running_; }
    bool StopRequested() const { return stopRequested_; }

    // The job a run started now would give its files, for the list's preview:
    // the style's own place (RandomPlacement says whether the run would draw
    // one for each file instead), and why the texture cannot be used.
    struct PreviewJob {
        StampJob Job;
        // The texture or the stored rights cannot be used: the job is none.
        std::optional<Failure> Problem;
    };
    PreviewJob JobForPreview() const;

  private:
    bool HasResultsFolder();
    PlanOptions PlanOfWindow(int formatIndex, bool makeBackup) const;
    QSet<QString> RefuseCollidingRows();
    std::optional<Failure> ProcessRow(int index, int processed);
    void PrefetchRowAfter(int index);
    bool ConfirmUnknownVariables();
    Result<StampJob> JobFromWindow(const TFrmMain::Drawing& drawing) const;
    static QString CannotStamp(const QString& fileName, const QString& cause);
    class WindowWatch;

    TFrmMain& window_;
    PicturesPage& page_;
    QSet<QString> refused_;
    // Each selected row's place among the selected rows, from 1: the {n} that
    // marquetta-batch gives the same files in the same order.
    QHash<QString, int> positions_;
    PicturePrefetch prefetch_;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace marquetta
