#pragma once

#include <QString>

#include "core/settings/ini_file.h"

namespace marquetta {

// Where the window's batch run writes its results, as "Results:" in the batch
// settings says: beside the sources, or in one folder, each result at its
// picture's path relative to the folder it was added from. Stored in the
// "Options" section as
//
//   ResultsInFolder=0|1    "in this folder:" chosen
//   ResultsFolder=PATH     the folder of that choice (kept while unchosen)
//
// A file without them writes beside the sources, as runs always did.
struct ResultsFolderChoice {
    bool InFolder = false;
    QString Folder;

    // The output folder of a run: empty beside the sources.
    QString OutputFolder() const { return InFolder ? Folder : QString(); }
};

ResultsFolderChoice ReadResultsFolderChoice(const IniContent& settings);
// Fails as IniFile's writes do.
[[nodiscard]] std::optional<Failure> WriteResultsFolderChoice(IniFile& settings,
                                                              const ResultsFolderChoice& choice);

}  // namespace marquetta
