#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/watermark/random_placement.h"

namespace marquetta {

// The pictures named on the command line, in order: a file as given, a folder
// replaced by the pictures directly in it (the masks of "Add folder ...").
// `emptyFolders` receives the folders that held no picture.
QStringList CollectSources(const QStringList& paths, QStringList& emptyFolders);

// The files one batch step writes for `source`, as SaveBatchResult names them:
// the result and, for PDF, the stamped JPEG that stays beside it (none when
// that JPEG would be the source itself: a temporary one is embedded instead).
QStringList FilesWritten(const QString& source, int formatIndex, bool makeBackup);

struct PlannedFile {
    QString Source;
    QStringList Writes;
    // Drawn for every file in input order, used only with random placement.
    Placement RandomPlace;
};

// A file that more than one source touches while at least one writes it.
struct Collision {
    QString File;
    QList<int> Writers;  // indices into the plan, input order
    QList<int> Readers;  // sources that are this very file and do not write it
};

struct BatchPlan {
    QList<PlannedFile> Files;
    QList<Collision> Collisions;
    // Sources that share a file, each list in input order, lists ordered by
    // their first source: one worker runs a list from start to end, so the
    // outcome is the one of a run with a single job.
    QList<QList<int>> Groups;
};

// `random` may be null when no random placement is wanted.
BatchPlan MakeBatchPlan(const QStringList& sources, int formatIndex, bool makeBackup,
                        RandomSource* random);

// One line telling what collides, naming the files as given.
QString DescribeCollision(const BatchPlan& plan, const Collision& collision);

}  // namespace marquetta
