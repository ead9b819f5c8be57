#include "core/image/picture_prefetch.h"

#include <sys/stat.h>
#include <new>

#include "core/image/picture_decoders.h"
#include "core/image/preview_source.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// The preview's reduced decode runs on a thread of its own beside the full
// one: together they cost about as much as the render and write of the file
// before, which they overlap. A picture whose preview is its whole decode is
// decoded once, for both. A container that cannot get its memory throws; the
// file is then decoded again in its turn, when the files before it have let
// theirs go.
std::optional<PicturePrefetch::Decoded> DecodeAhead(const QString& path, QSize thumbnailAtLeast,
                                                    const PictureInputOptions& options) {
    const bool once = PreviewIsFullDecode(path, options);
    std::future<QImage> thumbnail;
    if (!once) {
        thumbnail = std::async(std::launch::async, [&path, thumbnailAtLeast, &options] {
            try {
                Result<QImage> decoded = DecodePreviewSource(path, thumbnailAtLeast, options);
                if (decoded) return std::move(*decoded);
            } catch (const std::bad_alloc&) {
            }
            return QImage();
        });
    }
    std::optional<PicturePrefetch::Decoded> decoded;
    try {
        decoded = PicturePrefetch::Decoded{LoadDecodedPicture(path, options), QImage()};
    } catch (const std::bad_alloc&) {
        if (thumbnail.valid()) thumbnail.wait();
        return std::nullopt;
    }
    if (!once) {
        decoded->Thumbnail = thumbnail.get();
    } else if (decoded->Picture) {
        decoded->Thumbnail = decoded->Picture->Pixels;
    }
    return decoded;
}

}  // namespace

PicturePrefetch::~PicturePrefetch() {
    Discard();
}

PicturePrefetch::FileState PicturePrefetch::StateOf(const QString& path) {
    struct stat st {};
    if (::stat(EncodeNativePath(path).constData(), &st) != 0) return {};
    return {true,
            static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec),
            static_cast<long long>(st.st_mtim.tv_nsec)};
}

void PicturePrefetch::Start(const QString& path, QSize thumbnailAtLeast,
                            const PictureInputOptions& options) {
    Discard();
    path_ = path;
    // Taken before the decode starts: a change during the decode shows at Take.
    state_ = StateOf(path);
    decoded_ = std::async(std::launch::async, DecodeAhead, path, thumbnailAtLeast, options);
}

std::optional<PicturePrefetch::Decoded> PicturePrefetch::Take(const QString& path) {
    if (!decoded_.valid()) return std::nullopt;
    const bool same = path == path_;
    std::optional<Decoded> decoded = decoded_.get();
    path_.clear();
    if (!same || !state_.Exists || StateOf(path) != state_) return std::nullopt;
    return decoded;
}

void PicturePrefetch::Discard() {
    if (decoded_.valid()) decoded_.wait();
    decoded_ = {};
    path_.clear();
}

}  // namespace marquetta
