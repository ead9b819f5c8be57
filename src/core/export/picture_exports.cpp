/*
 * Writes the stamped picture as JPEG, BMP, PNG or a one-page PDF, each under the given name with
 * its own extension. JPEG and BMP pass straight to their file writers. PNG goes through the PNG
 * writer when there is metadata or the link policy does not follow the name, and otherwise through
 * the registered image encoder. PDF first writes a JPEG, either unnamed in the temporary folder or
 * beside the PDF, hands it to JpegFilesToPdf, and turns the result code into a detail that tells
 * what the disk now holds. PdfResultMessage and PngFailureMessage give the fixed messages shown
 * above such a detail.
 */
#include "core/export/picture_exports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <new>
#include <optional>

#include "core/errors.h"
#include "core/gdip/gdip_encoders.h"
#include "core/gdip/gdip_image.h"
#include "core/image/file_name_rules.h"
#include "core/image/picture_writers.h"
#include "core/image/unnamed_file.h"
#include "core/native_path.h"
#include "core/pdf/jpeg_to_pdf.h"

namespace marquetta {

namespace {

// The PDF's failure as the disk holds it; a stamped JPEG written beside the
// PDF stays and is named.
QString PdfFailureDetail(int code, const QString& pdfName, const QString& keptJpeg) {
    QString detail;
    switch (code) {
        // Success carries no detail, so a kept JPEG is named only beside a failure.
        case kPdfWritten:
            return QString();
        case kPdfCannotCreate:
            detail = QCoreApplication::translate("marquetta::Export", "\"%1\" cannot be created.")
                         .arg(pdfName);
            break;
        case kPdfWriteFailed:
            detail = PdfWriteFailedDetail(pdfName);
            break;
        // Any other result code means the JPEG could not be embedded.
        default:
            detail = QCoreApplication::translate("marquetta::Export",
                                                 "The stamped picture cannot be embedded in "
                                                 "\"%1\".")
                         .arg(pdfName);
            break;
    }
    if (keptJpeg.isEmpty()) return detail;
    return detail + QLatin1Char(' ') +
           QCoreApplication::translate("marquetta::Export",
                                       "The stamped JPEG \"%1\" is written beside it.")
               .arg(keptJpeg);
}

}  // namespace

std::optional<Failure> ExportJpeg(const QImage& picture, const QString& fileName,
                                  const PictureMetadata& metadata, const LinkPolicy& links) {
    return WriteJpegFile(picture, ChangeFileExt(fileName, QStringLiteral(".jpg")), metadata, links);
}

std::optional<Failure> ExportBmp(const QImage& picture, const QString& fileName,
                                 const LinkPolicy& links) {
    return WriteBmpFile(picture, ChangeFileExt(fileName, QStringLiteral(".bmp")), links);
}

ExportOutcome ExportPng(const QImage& picture, const QString& fileName,
                        const PictureMetadata& metadata, const LinkPolicy& links) {
    const QString output = ChangeFileExt(fileName, QStringLiteral(".png"));
    // The encoder follows every link, so a result name the policy keeps from
    // being followed goes to the writer itself.
    const bool followed =
        links.For(EncodeNativePath(output).toStdString()) == SafeReplace::Links::Follow;
    // The encoder takes only picture and name, so metadata or a link that must not be followed
    // needs the writer.
    if (!metadata.IsEmpty() || !followed) {
        try {
            if (const std::optional<Failure> failure =
                    WritePngFile(picture, output, metadata, links))
                return {false, failure->Message, failure->Kind};
            return {true, QString()};
        } catch (const std::bad_alloc&) {
            return {false,
                    QCoreApplication::translate("marquetta::Export",
                                                "Not enough memory to write \"%1\"")
                        .arg(output),
                    FailureKind::Transient};
        }
    }
    TGPImage image(picture);
    Clsid encoder{};
    LookupEncoderClsid("image/png", encoder);
    // The image's own error text, when it has one, replaces the generic message.
    if (image.SaveImageToFile(output, encoder) != Ok) {
        return {false, image.LastErrorText().isEmpty()
                           ? QCoreApplication::translate("marquetta::Export",
                                                         "\"%1\" could not be written.")
                                 .arg(output)
                           : image.LastErrorText()};
    }
    return {true, QString()};
}

Result<PdfExportOutcome> ExportPdf(const QImage& picture, const QString& fileName, bool batchForm,
                                   const QString& keepUntouched, const PictureMetadata& metadata,
                                   const LinkPolicy& links) {
    // The lambda holds references to the arguments; ExportPdfFrom calls it before returning, while
    // they still live.
    return ExportPdfFrom(
        [&](const QString& jpegName, const LinkPolicy& jpegLinks) {
            return WriteJpegFile(picture, jpegName, metadata, jpegLinks);
        },
        fileName, batchForm, keepUntouched, links);
}

Result<PdfExportOutcome> ExportPdfFrom(const JpegFileWriter& writeJpeg, const QString& fileName,
                                       bool batchForm, const QString& keepUntouched,
                                       const LinkPolicy& links) {
    const QString pdfName = ChangeFileExt(fileName, QStringLiteral(".pdf"));
    const QString besideName = ChangeFileExt(fileName, QStringLiteral(".jpg"));
    // Interactive runs always use an unnamed JPEG; a batch run does so only when the beside name
    // and keepUntouched give the same absolute path, e.g. fileName "a.png" beside a source
    // "a.jpg".
    const bool temporary =
        !batchForm || (!keepUntouched.isEmpty() && QFileInfo(besideName).absoluteFilePath() ==
                                                       QFileInfo(keepUntouched).absoluteFilePath());
    // A JPEG that is only embedded never gets a name: a process killed while
    // it writes the JPEG or the PDF leaves nothing of it in the temporary
    // folder.
    std::optional<UnnamedFile> unnamed;
    // `unnamed` lives until the function returns, so the JPEG stays readable while JpegFilesToPdf
    // embeds it.
    if (temporary) {
        unnamed.emplace(EncodeNativePath(QDir::tempPath()).toStdString());
        if (!unnamed->isOpen()) {
            // A failure to open the temporary file ends the export before any JPEG or PDF is
            // written.
            return Failure{QCoreApplication::translate(
                               "marquetta::Export", "Cannot create a temporary file in \"%1\": %2")
                               .arg(QDir::tempPath(), QString::fromStdString(unnamed->error())),
                           QString()};
        }
    }
    const QString jpegName =
        temporary ? DecodeNativePath(QByteArray::fromStdString(unnamed->path())) : besideName;
    // A JPEG failure returns at once and JpegFilesToPdf is not called.
    if (std::optional<Failure> failure = writeJpeg(jpegName, links)) return std::move(*failure);
    PdfExportOutcome outcome;
    // The JPEG is ours: a re-encode is always in colour, a DCT-domain stamp
    // keeps a greyscale source grey, and either is embedded as it is.
    int systemError = 0;
    // The list holds the one JPEG, which gives a single page.
    outcome.ResultCode = JpegFilesToPdf({EncodeNativePath(jpegName).toStdString()},
                                        EncodeNativePath(pdfName).toStdString(), links,
                                        GreyscaleJpegs::Embedded, &systemError);
    // The errno the PDF writer reports decides whether the failure counts as transient.
    outcome.Kind = FailureKindOfErrno(systemError);
    outcome.Detail =
        PdfFailureDetail(outcome.ResultCode, pdfName, temporary ? QString() : jpegName);
    return outcome;
}

QString PdfWriteFailedDetail(const QString& pdfName) {
    // The writer replaces a file only once the new one is whole, so what
    // is there now is the earlier file.
    if (PathExists(pdfName)) {
        return QCoreApplication::translate(
                   "marquetta::Export",
                   "Writing \"%1\" failed; an earlier file of that name is kept.")
            .arg(pdfName);
    }
    return QCoreApplication::translate("marquetta::Export",
                                       "Writing \"%1\" failed; no file of that name was written.")
        .arg(pdfName);
}

std::optional<UserMessage> PdfResultMessage(int resultCode, bool batchForm) {
    switch (resultCode) {
        case kPdfWritten:
            // A batch run says nothing on success; every failure still gives an error message.
            if (batchForm) return std::nullopt;
            return UserMessage{
                MessageKind::Information,
                QCoreApplication::translate("marquetta::Export", "PDF creation completed!")};
        case kPdfWriteFailed:
            return UserMessage{MessageKind::Error, QCoreApplication::translate(
                                                       "marquetta::Export", "Error write to PDF!")};
        case kPdfCannotCreate:
            return UserMessage{
                MessageKind::Error,
                QCoreApplication::translate("marquetta::Export", "Impossible sort files!")};
        default:
            return UserMessage{
                MessageKind::Error,
                QCoreApplication::translate("marquetta::Export", "Problem with insertion image!")};
    }
}

UserMessage PngFailureMessage() {
    return {MessageKind::Error,
            QCoreApplication::translate("marquetta::Export", "Error write to PNG format.")};
}

}  // namespace marquetta
