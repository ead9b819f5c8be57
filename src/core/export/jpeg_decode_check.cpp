#include "core/export/jpeg_decode_check.h"

#include <QCoreApplication>
#include <new>

#include "core/errors.h"
#include "core/image/jpeg_decoder.h"
#include "core/image/picture_file.h"

namespace marquetta {

std::optional<QString> JpegDecodeProblem(const QString& fileName) {
    try {
        const PictureFile file(fileName);
        const QString damage = checkJpegScans(file);
        if (damage.isEmpty()) return std::nullopt;
        return QCoreApplication::translate("marquetta::Export", "%1 is damaged: %2")
            .arg(quotedPath(fileName), damage);
    } catch (const UserError& error) {
        return error.message();
    } catch (const std::bad_alloc&) {
        return QCoreApplication::translate("marquetta::Export", "Not enough memory to check %1")
            .arg(quotedPath(fileName));
    }
}

}  // namespace marquetta
