#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include <sys/types.h>

namespace marquetta {

// What tells one state of a file from another without reading it: the file
// under the name, its size and its modification time.
struct FileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    long ModifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// Nothing when the name cannot be looked up.
std::optional<FileStamp> FileStampOf(const QString& fileName);

}  // namespace marquetta
