#pragma once

#include <string>

namespace marquetta {

// A folder held open by its descriptor. Files are made in it by their names
// relative to it (openat, linkat, renameat), so a symbolic link swapped in
// for one of the folders on its path after it was opened cannot send them
// anywhere else.
class HeldFolder {
  public:
    // Takes over `descriptor`, a folder opened with O_DIRECTORY, reached by
    // `path`.
    HeldFolder(int descriptor, std::string path);
    ~HeldFolder();

    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int Descriptor() const { return descriptor_; }
    // The path it was reached by, as the files to be made in it are named.
    const std::string& Path() const { return path_; }

  private:
    int descriptor_;
    std::string path_;
};

}  // namespace marquetta
