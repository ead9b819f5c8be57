#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/watermark/file_stamp.h"
#include "core/watermark/logo_picture.h"

namespace marquetta {

// The window's logo, read again only when the file changed since (another
// size, modification time or file under the name): every render asks for
// it. A file that has gone gives a logo that cannot be used, never the old
// picture.
class LogoCache {
  public:
    // The logo of `fileName`; none for an empty name.
    std::shared_ptr<const LogoPicture> Get(const QString& fileName);

  private:
    struct Kept {
        QString FileName;
        FileStamp Stamp;
        std::shared_ptr<const LogoPicture> Logo;
    };
    std::optional<Kept> kept_;
};

}  // namespace marquetta
