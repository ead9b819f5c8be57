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
// were last changed longer than `olderThan` ago: what a killed process left
// where the file system offered no unnamed files. Symbolic links, folders and
// every other name are left alone, and no link is followed. Returns how many
// files were removed; a folder that cannot be read removes nothing.
int RemoveStaleTemporaryFiles(const std::string& folder,
                              std::chrono::seconds olderThan = std::chrono::hours(24));

}  // namespace marquetta
