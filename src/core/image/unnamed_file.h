#pragma once

#include <string>

namespace marquetta {

// A file that never has a name in any folder, for data that only this
// process reads back: whatever ends the process, nothing of it is left.
// It is made in `folder` with O_TMPFILE, or, where the file system has no
// unnamed files, created under a unique name that is removed at once. The
// writers and readers that take a name reach it through path(), its
// /proc/self/fd entry; SafeReplace writes such a file directly, since it has
// no name to rename over. Closed, and so gone, with the object.
class UnnamedFile {
  public:
    explicit UnnamedFile(const std::string& folder);
    ~UnnamedFile();

    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    // False with error() when the file could not be made.
    bool isOpen() const { return fd_ != -1; }
    // The cause for the user, e.g. "No space left on device".
    const std::string& error() const { return error_; }
    // "/proc/self/fd/N": a name for the file as long as the object lives.
    std::string path() const;

  private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace marquetta
