#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "core/watermark/file_stamp.h"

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
    struct Kept {
        QString FileName;
        FileStamp Stamp;
        std::shared_ptr<const QImage> Texture;
    };
    std::optional<Kept> kept_;
};

}  // namespace marquetta
