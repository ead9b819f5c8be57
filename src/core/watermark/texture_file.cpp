#include "core/watermark/texture_file.h"

#include <QCoreApplication>
#include <new>

#include "core/errors.h"
#include "core/image/picture_decoders.h"

namespace marquetta {

std::shared_ptr<const QImage> DecodeTextureFile(const QString& fileName) {
    try {
        return std::make_shared<const QImage>(DecodeAnyPicture(fileName));
    } catch (const std::bad_alloc&) {
        throw UserError(
            QCoreApplication::translate("marquetta::Render", "Not enough memory to decode \"%1\"")
                .arg(fileName));
    }
}

}  // namespace marquetta
