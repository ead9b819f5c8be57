#pragma once

#include <QString>
#include <QStringList>

#include "cli/progress.h"
#include "cli/run_report.h"
#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/errors.h"

namespace marquetta {

// From now on SIGINT and SIGTERM ask the run to stop after the files in hand
// instead of ending the process in the middle of a write.
void InstallStopHandler();
bool StopRequested();

struct FailedSource {
    QString Source;
    QString Cause;
    FailureKind Kind = FailureKind::Picture;
};

struct RunSummary {
    int Written = 0;
    int Skipped = 0;
    int NotProcessed = 0;
    // Each failure, in input order.
    QList<FailedSource> Failures;

    // How many failures were transient: a later run may mend them.
    int TransientFailures() const;
};

// Stamps and writes every planned file with up to `jobs` threads; a group of
// the plan stays with one thread. Each file is told to the progress and the
// report as it finishes.
RunSummary RunBatch(const BatchPlan& plan, const StampJob& job, int jobs, Progress& progress,
                    RunReport& report);

}  // namespace marquetta
