#include "cli/batch_run.h"

#include <QImage>
#include <QThreadPool>
#include <atomic>
#include <csignal>
#include <exception>
#include <new>
#include <vector>

#include "core/batch/save_batch_result.h"
#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "core/watermark/render_watermark.h"

namespace marquetta {

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

extern "C" void RequestStop(int) {
    stopRequested.store(true);
}

QString WithDetail(const QString& message, const QString& detail) {
    return detail.isEmpty() ? message : message + QLatin1Char(' ') + detail;
}

struct FileOutcome {
    bool Processed = false;
    QString Failure;  // empty when written
};

// One source through the window's batch step: load, render, write.
// The clean picture is not needed once it is stamped, so the watermark is
// drawn straight onto the decoded picture: no second picture, no copy.
QString ProcessFile(const PlannedFile& file, const BatchStyle& batch, const RunOptions& options) {
    try {
        QImage picture = LoadPicture(file.Source);
        RenderSettings settings = batch.Settings;
        if (options.RandomPlacement) {
            settings.HorzPlacement = file.RandomPlace.Horz;
            settings.VertPlacement = file.RandomPlace.Vert;
        }
        DrawWatermark(picture, batch.Style, settings);
        const BatchSaveOutcome outcome = SaveBatchResult(
            picture, file.Source, BatchOptions{options.FormatIndex, options.MakeBackup});
        if (outcome.Message) return WithDetail(outcome.Message->Text, outcome.Detail);
        return {};
    } catch (const UserError& error) {
        return WithDetail(error.message(), error.detail());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Not enough memory to stamp \"%1\".").arg(file.Source);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
}

}  // namespace

void InstallStopHandler() {
    struct sigaction action = {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() {
    return stopRequested.load();
}

RunSummary RunBatch(const BatchPlan& plan, const BatchStyle& style, const RunOptions& options,
                    Progress& progress) {
    std::vector<FileOutcome> outcomes(static_cast<size_t>(plan.Files.size()));
    std::atomic<qsizetype> nextGroup{0};

    const auto work = [&] {
        for (;;) {
            const qsizetype group = nextGroup.fetch_add(1);
            if (group >= plan.Groups.size()) return;
            for (int index : plan.Groups[group]) {
                if (StopRequested()) return;
                const PlannedFile& file = plan.Files[index];
                FileOutcome& outcome = outcomes[static_cast<size_t>(index)];
                outcome.Failure = ProcessFile(file, style, options);
                outcome.Processed = true;
                if (outcome.Failure.isEmpty()) {
                    progress.Written(file.Source, file.Writes);
                } else {
                    progress.Failed(file.Source, outcome.Failure);
                }
            }
        }
    };

    // The workers are threads of Qt's global pool. The raster engine splits
    // the spans of a fill over that pool unless it is called from one of the
    // pool's own threads; from several workers at once every fill of every
    // picture would wait for pool threads busy with the other pictures.
    const int threads = static_cast<int>(
        std::min<qsizetype>(std::max(options.Jobs, 1), std::max<qsizetype>(plan.Groups.size(), 1)));
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::max(pool->maxThreadCount(), threads));
    for (int i = 0; i < threads; ++i) pool->start(work);
    pool->waitForDone();

    RunSummary summary;
    for (qsizetype index = 0; index < plan.Files.size(); ++index) {
        const FileOutcome& outcome = outcomes[static_cast<size_t>(index)];
        if (!outcome.Processed) {
            ++summary.NotProcessed;
        } else if (outcome.Failure.isEmpty()) {
            ++summary.Written;
        } else {
            summary.Failures.append({plan.Files[index].Source, outcome.Failure});
        }
    }
    return summary;
}

}  // namespace marquetta
