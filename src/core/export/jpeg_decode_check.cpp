/*
 * Opens the named file, reads its bytes, and entropy-decodes every scan through checkJpegScans,
 * turning an open failure, a read failure or reported damage into a message that names the file.
 * Nothing comes back only when the scan check returns an empty text.
 */
#include "core/export/jpeg_decode_check.h"

#include <QCoreApplication>
#include <new>

#include "core/image/jpeg_decoder.h"
#include "core/image/picture_file.h"

namespace marquetta {

std::optional<QString> JpegDecodeProblem(const QString& fileName) {
    // Qt's containers report a failed allocation by throwing; the check
    // holds the whole file.
    try {
        const Result<PictureFile> file = PictureFile::open(fileName);
        if (!file) return file.Problem().Message;
        const Result<QByteArray> bytes = readJpegFile(*file);
        if (!bytes) return bytes.Problem().Message;
        const Result<QString> damage = checkJpegScans(fileName, *bytes);
        if (!damage) return damage.Problem().Message;
        // An empty damage text means every scan decoded without a warning.
        if (damage->isEmpty()) return std::nullopt;
        return QCoreApplication::translate("marquetta::Export", "%1 is damaged: %2")
            .arg(quotedPath(fileName), *damage);
    } catch (const std::bad_alloc&) {
        return QCoreApplication::translate("marquetta::Export", "Not enough memory to check %1")
            .arg(quotedPath(fileName));
    }
}

}  // namespace marquetta
