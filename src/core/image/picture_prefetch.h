#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <future>
#include <optional>

#include "core/image/input_formats.h"
#include "core/image/picture_metadata.h"
#include "core/result.h"

namespace marquetta {

// A picture decoded ahead on a thread of its own while the caller works on
// the one before: the full picture and the reduced decode its preview is
// drawn from. What was decoded is handed out only while the file is still the
// one that was read (same file, size and modification time), so a file
// replaced in the meantime, by the run itself for instance, is read again by
// the caller and never taken from an older decode.
class PicturePrefetch {
  public:
    struct Decoded {
        Result<DecodedPicture> Picture = DecodedPicture();  // what LoadDecodedPicture gave
        QImage Thumbnail;                                   // empty when it could not be decoded
    };

    PicturePrefetch() = default;
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Starts decoding `path`, dropping whatever was decoded ahead before.
    void Start(const QString& path, QSize thumbnailAtLeast,
               const PictureInputOptions& options = PictureInputOptions());
    // The decode of `path` (waiting for it to end), or nothing when another
    // file was decoded ahead, the file changed since, or memory ran out while
    // it was decoded ahead. Either way nothing is held afterwards.
    std::optional<Decoded> Take(const QString& path);
    // Drops the decode ahead, waiting for its thread.
    void Discard();

  private:
    struct FileState {
        bool Exists = false;
        unsigned long long Device = 0, Inode = 0;
        long long Size = 0, ModifiedSeconds = 0, ModifiedNanoseconds = 0;
        bool operator==(const FileState&) const = default;
    };
    static FileState StateOf(const QString& path);

    QString path_;
    FileState state_;
    std::future<std::optional<Decoded>> decoded_;
};

}  // namespace marquetta
