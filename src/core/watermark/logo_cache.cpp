#include "core/watermark/logo_cache.h"

namespace marquetta {

std::shared_ptr<const LogoPicture> LogoCache::Get(const QString& fileName) {
    if (fileName.isEmpty()) {
        kept_.reset();
        return nullptr;
    }
    // The stamp is taken before the file is read: a change while it is being
    // read then shows as a new stamp at the next call.
    const std::optional<FileStamp> stamp = FileStampOf(fileName);
    if (stamp && kept_ && kept_->FileName == fileName && kept_->Stamp == *stamp) {
        return kept_->Logo;
    }
    kept_.reset();
    std::shared_ptr<const LogoPicture> logo = LogoPicture::Load(fileName);
    if (stamp) kept_ = Kept{fileName, *stamp, logo};
    return logo;
}

}  // namespace marquetta
