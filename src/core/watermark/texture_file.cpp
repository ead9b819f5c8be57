/*
 * Decodes a texture file into a shared, immutable picture. A decoder failure and a failed
 * allocation both come back as a Failure naming the file.
 */
#include "core/watermark/texture_file.h"

#include <QCoreApplication>
#include <new>
#include <utility>

#include "core/image/picture_decoders.h"

namespace marquetta {

Result<std::shared_ptr<const QImage>> DecodeTextureFile(const QString& fileName) {
    // Qt's containers report a failed allocation by throwing.
    try {
        Result<QImage> picture = DecodeAnyPicture(fileName);
        if (!picture) return picture.Problem();
        return std::make_shared<const QImage>(std::move(*picture));
    } catch (const std::bad_alloc&) {
        // The second field of this failure is left empty.
        return Failure{
            QCoreApplication::translate("marquetta::Render", "Not enough memory to decode \"%1\"")
                .arg(fileName),
            QString()};
    }
}

}  // namespace marquetta
