#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/watermark/random_placement.h"

#include "core/batch/output_folder.h"
#include "core/image/input_formats.h"

namespace marquetta {

struct PlannedFile {
    QString Source;
    QStringList Writes;
    // One of the files written is the source itself (through a link too).
    bool ReplacesSource = false;
    // The source's place among all the sources, from 1 ({n} of the text).
    // A shard keeps the places of the whole job.
    int Position = 1;
    // Drawn for every file in input order, used only with random placement.
    Placement RandomPlace;
    // Why the file is not processed, naming the files: it is an earlier
    // source reached again (a link, a hard link, the same name twice), or it
    // would overwrite another source of the run (earlier or later), the
    // result of an earlier source, or an existing picture that is not its
    // own result, or it lies outside its base and so has no place under the
    // output folder. Empty when it is processed.
    QString Refusal;
    // The refusal is only that an existing picture that is no source of the
    // run lies at a result's name: a run that leaves finished sources alone
    // skips the source instead when all its results exist and are newer.
    bool RefusedForExistingPicture = false;
    // Where its results go when the run has an output folder.
    ResultPlace Place;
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

// The files each source writes, the collisions between them and the order of
// work. A result never takes the place of a picture that is not its own
// source: a source that would write over another source of the run, in any
// order, is refused, and so is one that would write over an existing JPEG or
// BMP that is no source, unless its name is this source's own result ("_wtm"
// with backup; PNG and PDF are never sources). Of the sources that would
// write the same file, or that are the same picture, the first in input
// order that is not refused is processed and the others are refused:
// processing them too would lose the first one's result or stamp a picture
// twice. `random` may be null when no random placement is wanted.
BatchPlan MakeBatchPlan(const QStringList& sources, int formatIndex, bool makeBackup,
                        RandomSource* random);

// What decides the names a plan gives and which existing files it keeps.
struct PlanOptions {
    int FormatIndex = 0;
    bool MakeBackup = false;
    // Results go under this folder, each at its source's path relative to
    // the source's base; empty: beside the sources.
    QString OutputFolder = {};
    // The pictures the run takes: with AllFormats, an existing PNG, TIFF,
    // WebP, HEIC or AVIF at a result's name is a picture of its own too.
    PictureInputs Inputs = PictureInputs::JpegAndBmp;
};

// The same for sources with their bases, under the output folder when the
// options name one.
BatchPlan MakeBatchPlan(const QList<BatchSource>& sources, const PlanOptions& options,
                        RandomSource* random);

// The folders the plan's files write into, each once, in input order.
QStringList FoldersWritten(const BatchPlan& plan);

// Removes what killed runs left in those folders: temporary files of our own
// naming that are more than a day old.
void RemoveStaleTemporaryFiles(const BatchPlan& plan);

// One line telling what collides, naming the files as given.
QString DescribeCollision(const BatchPlan& plan, const Collision& collision);

// What the run does about a collision: which of its sources is processed
// (at most one is), or that none is.
QString DescribeCollisionOutcome(const BatchPlan& plan, const Collision& collision);

}  // namespace marquetta
