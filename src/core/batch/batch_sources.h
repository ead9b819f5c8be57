#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/batch/output_folder.h"
#include "core/image/input_formats.h"

namespace marquetta {

// How deep a folder named to a batch is taken.
enum class FolderDepth { OwnPictures, WithSubfolders };

// The pictures named by `paths`, in order, each with the base its place
// under an output folder counts from: a file as given, from the current
// folder; a folder replaced by the pictures directly in it that `inputs`
// takes (the masks of "Add folder ..."), or with WithSubfolders by those of
// its whole tree (ScanFolderTree, `outputFolder` not entered), from that
// folder. `emptyFolders` receives the folders that held no picture.
QList<BatchSource> CollectSources(const QStringList& paths, QStringList& emptyFolders,
                                  PictureInputs inputs, FolderDepth depth,
                                  const QString& outputFolder);

}  // namespace marquetta
