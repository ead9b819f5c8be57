#include "core/watermark/texture_cache.h"

#include "core/watermark/texture_file.h"

namespace marquetta {

Result<std::shared_ptr<const QImage>> TextureCache::Get(const QString& fileName) {
    // The stamp is taken before the file is read: a change while it is being
    // decoded then shows as a new stamp at the next call.
    const std::optional<FileStamp> stamp = FileStampOf(fileName);
    if (stamp && kept_ && kept_->FileName == fileName && kept_->Stamp == *stamp) {
        return kept_->Texture;
    }
    kept_.reset();
    Result<std::shared_ptr<const QImage>> texture = DecodeTextureFile(fileName);
    if (texture && stamp) kept_ = Kept{fileName, *stamp, *texture};
    return texture;
}

}  // namespace marquetta
