#include "cli/pdf_command.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <string>
#include <vector>

#include "core/export/jpeg_decode_check.h"
#include "core/export/picture_exports.h"
#include "core/native_path.h"
#include "core/pdf/jpeg_to_pdf.h"

namespace marquetta {

namespace {

// Why the writer could not use a picture: a missing or unreadable file is
// named as such rather than as a JPEG of the wrong kind.
QString UnusableJpeg(const QString& name) {
    const QFileInfo file(name);
    QString cause = QStringLiteral(
        "is not a readable baseline or progressive JPEG with 3 or 4 colour components");
    if (!file.exists()) {
        cause = QStringLiteral("does not exist");
    } else if (!file.isFile() || !file.isReadable()) {
        cause = QStringLiteral("cannot be read");
    }
    return QStringLiteral("\"%1\" %2; nothing was written.").arg(name, cause);
}

QString Detail(int code, const PdfCommand& command) {
    switch (code) {
        case kPdfWritten:
            return QStringLiteral("\"%1\" holds %2 page(s).")
                .arg(command.Output)
                .arg(command.Jpegs.size());
        case kPdfCannotCreate:
            return QStringLiteral("\"%1\" cannot be created.").arg(command.Output);
        case kPdfWriteFailed:
            return PdfWriteFailedDetail(command.Output);
        default:
            return UnusableJpeg(command.Jpegs.value(code));
    }
}

}  // namespace

int RunPdfCommand(const PdfCommand& command) {
    // The PDF embeds each JPEG's bytes as they are; a picture whose scan data
    // cannot be decoded cleanly would make a PDF that viewers complain about.
    // A file the writer refuses anyway is left to its own message.
    for (const QString& jpeg : command.Jpegs) {
        int width = 0, height = 0;
        bool cmyk = false;
        if (!ProbeJpegHeader(EncodeNativePath(jpeg).toStdString(), width, height, cmyk)) continue;
        if (const std::optional<QString> problem = JpegDecodeProblem(jpeg)) {
            std::fputs((DisplayPath(QStringLiteral("Problem with insertion image! %1 Nothing was "
                                                   "written.\n")
                                        .arg(*problem)))
                           .toLocal8Bit()
                           .constData(),
                       stderr);
            return 1;
        }
    }
    std::vector<std::string> names;
    for (const QString& jpeg : command.Jpegs) names.push_back(EncodeNativePath(jpeg).toStdString());
    const int code = JpegFilesToPdf(names, EncodeNativePath(command.Output).toStdString());
    const std::optional<UserMessage> message = PdfResultMessage(code, false);
    std::FILE* stream = code == kPdfWritten ? stdout : stderr;
    const QString text = (message ? message->Text + QLatin1Char(' ') : QString()) +
                         Detail(code, command) + QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stream);
    return code == kPdfWritten ? 0 : 1;
}

}  // namespace marquetta
