#pragma once

#include <QString>
#include <QStringList>

#include "core/image/input_formats.h"

namespace marquetta {

// Appends the pictures of `folder` and of every folder below it: a folder's
// own pictures as ScanFolder lists them, then its subfolders by name in the
// same order, each in turn. Hidden folders are entered, as hidden files are
// taken. A symbolic link to a folder is never entered, nor a folder met
// twice (a bind mount of its own parent), so the walk ends on any tree; nor
// `notEntered` (the output folder of the run, when it lies in the tree), so
// that the results of an earlier run are not taken as sources.
void ScanFolderTree(const QString& folder, QStringList& files, PictureInputs inputs,
                    const QString& notEntered);

}  // namespace marquetta
