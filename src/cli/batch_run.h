#pragma once

#include <QString>
#include <QStringList>

#include "cli/batch_plan.h"
#include "cli/batch_style.h"
#include "cli/progress.h"

namespace marquetta {

// From now on SIGINT and SIGTERM ask the run to stop after the files in hand
// instead of ending the process in the middle of a write.
void InstallStopHandler();
bool StopRequested();

struct RunOptions {
    int Jobs = 1;
    int FormatIndex = 0;
    bool MakeBackup = false;
    bool RandomPlacement = false;
};

struct RunSummary {
    int Written = 0;
    int NotProcessed = 0;
    // Source and cause of each failure, in input order.
    QList<std::pair<QString, QString>> Failures;
};

// Stamps and writes every planned file with up to `options.Jobs` threads, each
// with its own picture buffers; a group of the plan stays with one thread.
RunSummary RunBatch(const BatchPlan& plan, const BatchStyle& style, const RunOptions& options,
                    Progress& progress);

}  // namespace marquetta
