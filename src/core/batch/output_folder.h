#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/errors.h"
#include "core/image/held_folder.h"
#include "core/result.h"

namespace marquetta {

// A source of a batch and the folder its name counts from when the results
// go to an output folder: the folder it was found in by a scan (its
// subfolders kept), or the current folder (empty) for a file named on its
// own or in a list.
struct BatchSource {
    QString Path;
    QString Base;
};

// Sources named on their own: each counts from the current folder.
QList<BatchSource> SourcesFromCurrentFolder(const QStringList& paths);

// Where one source's results go when they do not go beside it.
struct ResultPlace {
    // The output folder as given; empty: beside the source.
    QString Folder;
    // The source's path relative to its base ("trip/a.jpg"): its place under
    // Folder, and what a shard of a job into an output folder is chosen by,
    // so that machines that mount the pictures at different paths agree.
    QString Relative;
    // The name the results are based on, under Folder ("_wtm" added for a
    // backup), as BatchBaseName names it beside the source.
    QString Base;
};

// The place of `source`'s results under `outputFolder`, or the failure,
// naming the file, of a source whose path leaves its base (through ".." or
// as an absolute path elsewhere): such a result would land outside the
// output folder.
Result<ResultPlace> PlaceUnder(const QString& outputFolder, const BatchSource& source,
                               bool makeBackup);

// Makes the folders `place` needs under its output folder (and the output
// folder itself when it does not exist), and holds the result's own folder
// open: the result is written through that descriptor (LinkPolicy::ResultIn),
// so a link swapped in for a folder of the path afterwards is not followed
// either. A symbolic link met below the output folder is not followed: a link
// planted there could send the result anywhere on the disk, so the result is
// refused with a message naming it.
Result<std::shared_ptr<const HeldFolder>> MakeResultFolders(const ResultPlace& place);

// The folder of `place`'s result as it stands, reached as MakeResultFolders
// reaches it but making nothing; null when it does not exist or a link or
// anything else is in the way.
std::shared_ptr<const HeldFolder> ExistingResultFolder(const ResultPlace& place);

}  // namespace marquetta
