#pragma once

#include <chrono>
#include <string>

namespace marquetta {

// The hidden names under which SafeReplace puts a new file beside its target
// before renaming it into place: "." + the target's name (at most 200 bytes
// of it) + "." + eight letters or digits + ".tmp".

// A fresh name of that form for the target name `name`.
std::string TemporaryFileName(const std::string& name);

// True when `name` (a name without folder) has exactly that form.
bool IsTemporaryFileName(const std::string& name);

// Removes from `folder` the regular files whose names have that form and that
// no live writer holds: what a killed process left behind. A writer holds a
// lock on its temporary for as long as it exists; where no lock can be asked
// (a file system without locks, a file this process cannot open), a file goes
// once it was last changed longer than `olderThan` ago. Symbolic links,
// folders and every other name are left alone, and no link is followed.
// Returns how many files were removed; a folder that cannot be read removes
// nothing.
int RemoveStaleTemporaryFiles(const std::string& folder,
                              std::chrono::seconds olderThan = std::chrono::hours(24));
// The same in the folder open as `folder` (a descriptor the caller keeps and
// closes), which is not reached through its path again.
int RemoveStaleTemporaryFilesIn(int folder,
                                std::chrono::seconds olderThan = std::chrono::hours(24));

}  // namespace marquetta
