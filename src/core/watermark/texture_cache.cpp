#include "core/watermark/texture_cache.h"

#include <sys/stat.h>

#include "core/native_path.h"
#include "core/watermark/texture_file.h"

namespace marquetta {

std::optional<TextureCache::FileStamp> TextureCache::StampOf(const QString& fileName) {
    struct stat status = {};
    if (::stat(EncodeNativePath(fileName).constData(), &status) != 0) return std::nullopt;
    return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec,
                     status.st_mtim.tv_nsec};
}

Result<std::shared_ptr<const QImage>> TextureCache::Get(const QString& fileName) {
    // The stamp is taken before the file is read: a change while it is being
    // decoded then shows as a new stamp at the next call.
    const std::optional<FileStamp> stamp = StampOf(fileName);
    if (stamp && kept_ && kept_->FileName == fileName && kept_->Stamp == *stamp) {
        return kept_->Texture;
    }
    kept_.reset();
    Result<std::shared_ptr<const QImage>> texture = DecodeTextureFile(fileName);
    if (texture && stamp) kept_ = Kept{fileName, *stamp, *texture};
    return texture;
}

}  // namespace marquetta
