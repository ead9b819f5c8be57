/*
 * Runs a batch plan on threads of Qt's global pool and tallies what became of each file. Workers
 * claim whole groups of the plan through a shared atomic counter and stamp each file of a group in
 * order. They record the outcome in a slot indexed by the file and tell the progress and the
 * report at once. A signal handler sets a stop flag that workers check before each file. Files
 * never reached count as not processed in the summary built after every worker has returned.
 */
#include "cli/batch_run.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <vector>

namespace marquetta {

namespace {

std::atomic<bool> stopRequested{false};
// Only lock-free atomics may be touched from a signal handler, so the build fails on a platform
// where this flag would need a lock.
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

// The C linkage matches the function-pointer type that sa_handler takes. The handler only sets the
// flag, so the run ends after the files in hand rather than in the middle of a write.
extern "C" void RequestStop(int) {
    stopRequested.store(true);
}

// Written by the worker running the file's group and read only after waitForDone. Processed stays
// false for a file that a stop left unreached.
struct FileOutcome {
    bool Processed = false;
    bool Skipped = false;
    QString Failure;  // empty when written or skipped
    FailureKind Kind = FailureKind::Picture;
};

}  // namespace

// The struct is zero-initialised, so sa_flags is 0. Without SA_RESETHAND the handler stays
// installed, and a second Ctrl-C also only sets the flag.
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

// Counts only failures of kind Transient; every other kind is left out of this count.
int RunSummary::TransientFailures() const {
    return static_cast<int>(std::count_if(
        Failures.cbegin(), Failures.cend(),
        [](const FailedSource& failed) { return failed.Kind == FailureKind::Transient; }));
}

RunSummary RunBatch(const BatchPlan& plan, const StampJob& job, int jobs, Progress& progress,
                    RunReport& report) {
    // One outcome per planned file, indexed like plan.Files. Workers write separate elements, and
    // the summary keeps input order whatever order the threads finish in.
    std::vector<FileOutcome> outcomes(static_cast<size_t>(plan.Files.size()));
    // Each fetch_add hands a worker the next unclaimed group, so no group runs twice and a faster
    // worker simply takes more groups.
    std::atomic<qsizetype> nextGroup{0};

    const auto work = [&] {
        for (;;) {
            const qsizetype group = nextGroup.fetch_add(1);
            // Indices past the last group end the worker; a worker only stops at this point or on
            // a stop request.
            if (group >= plan.Groups.size()) return;
            for (int index : plan.Groups[group]) {
                // Checked before each file, not each group, so a stop leaves the rest of the
                // current group at its default outcome.
                if (StopRequested()) return;
                const PlannedFile& file = plan.Files[index];
                FileOutcome& outcome = outcomes[static_cast<size_t>(index)];
                QElapsedTimer clock;
                clock.start();
                // Each file gets its own clock, so the report gives the time of that file alone.
                const StampOutcome stamped = StampFile(file, job);
                outcome.Processed = true;
                // A non-empty skip reason means skipped. A skip wins over a problem both here and
                // in the summary, so the report and the tally agree.
                outcome.Skipped = !stamped.Skipped.isEmpty();
                if (stamped.Problem) {
                    outcome.Failure = stamped.Problem->Text();
                    outcome.Kind = stamped.Problem->Kind;
                }
                if (outcome.Skipped) {
                    progress.Skipped(file.Source, stamped.Skipped);
                    report.File(file.Source, {}, RunReport::Status::Skipped, stamped.Skipped,
                                clock.elapsed());
                } else if (outcome.Failure.isEmpty()) {
                    // Warnings and fallback notes are told only for written files; the report
                    // keeps the warning as the file's text.
                    if (!stamped.Warning.isEmpty()) {
                        progress.Note(QStringLiteral("warning: ") + stamped.Warning);
                    }
                    if (!stamped.JpegFallback.isEmpty()) {
                        progress.Note(QStringLiteral("note: \"%1\" is re-encoded: %2")
                                          .arg(file.Source, stamped.JpegFallback));
                    }
                    progress.Written(file.Source, stamped.Written);
                    report.File(file.Source, stamped.Written, RunReport::Status::Written,
                                stamped.Warning, clock.elapsed());
                } else {
                    progress.Failed(file.Source, outcome.Failure);
                    report.File(file.Source, {}, RunReport::Status::Failed, outcome.Failure,
                                clock.elapsed(), outcome.Kind);
                }
            }
        }
    };

    // The workers are threads of Qt's global pool. The raster engine splits
    // the spans of a fill over that pool unless it is called from one of the
    // pool's own threads; from several workers at once every fill of every
    // picture would wait for pool threads busy with the other pictures.
    const int threads = static_cast<int>(
        std::min<qsizetype>(std::max(jobs, 1), std::max<qsizetype>(plan.Groups.size(), 1)));
    // For example, jobs 8 with 3 groups gives 3 threads, and a plan with no groups still gives 1
    // thread, which returns at once. The pool's limit is raised when needed and never lowered, so
    // all those threads can run together.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::max(pool->maxThreadCount(), threads));
    // Every thread runs the same lambda. It shares the counter, the outcomes, the progress and the
    // report by reference, so progress and report are called from several threads at once.
    for (int i = 0; i < threads; ++i) pool->start(work);
    // Blocks until every worker returns, so the locals captured by reference outlive the work and
    // the tally below reads finished outcomes.
    pool->waitForDone();

    RunSummary summary;
    // Each file falls in one bucket, tested in the workers' order: not reached, skipped, written,
    // failed. Written + Skipped + NotProcessed + Failures.size() therefore equals
    // plan.Files.size().
    for (qsizetype index = 0; index < plan.Files.size(); ++index) {
        const FileOutcome& outcome = outcomes[static_cast<size_t>(index)];
        if (!outcome.Processed) {
            ++summary.NotProcessed;
        } else if (outcome.Skipped) {
            ++summary.Skipped;
        } else if (outcome.Failure.isEmpty()) {
            ++summary.Written;
        } else {
            summary.Failures.append({plan.Files[index].Source, outcome.Failure, outcome.Kind});
        }
    }
    return summary;
}

}  // namespace marquetta
