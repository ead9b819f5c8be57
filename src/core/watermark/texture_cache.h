#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include <sys/types.h>

#include "core/result.h"

namespace marquetta {

// The window's decoded texture. Every render asks for it, and decoding a large
// picture takes far longer than a render, so the picture is decoded again only
// when the file changed since: another size, modification time or file under
// the name. A user who edits the texture sees the change at the next render;
// a file that has gone is a failure, never the old picture.
//
// One file is kept, the one asked for last: the window fills with one texture
// at a time, and a decoded photo can take a hundred megabytes.
class TextureCache {
  public:
    // The decoded picture of `fileName`, or the failure (file and cause) when
    // the file cannot be read; the kept picture is then dropped.
    Result<std::shared_ptr<const QImage>> Get(const QString& fileName);

    // Forgets the kept picture and its memory.
    void Clear() { kept_.reset(); }

  private:
    // What tells one state of a file from another without reading it.
    struct FileStamp {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        std::int64_t ModifiedSeconds = 0;
        long ModifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> StampOf(const QString& fileName);

    struct Kept {
        QString FileName;
        FileStamp Stamp;
        std::shared_ptr<const QImage> Texture;
    };
    std::optional<Kept> kept_;
};

}  // namespace marquetta
