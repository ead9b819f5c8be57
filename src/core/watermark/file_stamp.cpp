/*
 * Takes a file's stamp from stat: its device, inode, size and modification time to the nanosecond.
 */
#include "core/watermark/file_stamp.h"

#include <sys/stat.h>

#include "core/native_path.h"

namespace marquetta {

std::optional<FileStamp> FileStampOf(const QString& fileName) {
    struct stat status = {};
    // Any failure of stat, such as a name that does not exist, gives nothing.
    if (::stat(EncodeNativePath(fileName).constData(), &status) != 0) return std::nullopt;
    return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec,
                     status.st_mtim.tv_nsec};
}

}  // namespace marquetta
