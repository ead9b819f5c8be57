#include "core/export/picture_exports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <new>

#include "core/errors.h"
#include "core/gdip/gdip_encoders.h"
#include "core/gdip/gdip_image.h"
#include "core/image/file_name_rules.h"
#include "core/image/picture_writers.h"
#include "core/native_path.h"
#include "core/pdf/jpeg_to_pdf.h"

namespace marquetta {

namespace {

// A unique, already created file in the system's temporary folder, so that
// no existing file can be taken for it and deleted afterwards.
QString CreateTemporaryJpegName() {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/marquetta-XXXXXX.jpg"));
    file.setAutoRemove(false);
    if (!file.open()) {
        throw UserError(QCoreApplication::translate("marquetta::Export",
                                                    "Cannot create a temporary file in \"%1\": %2")
                            .arg(QDir::tempPath(), file.errorString()));
    }
    return file.fileName();
}

QString PdfFailureDetail(int code, const QString& pdfName, const QString& jpegName) {
    switch (code) {
        case kPdfWritten:
            return QString();
        case kPdfCannotCreate:
            return QCoreApplication::translate("marquetta::Export", "\"%1\" cannot be created.")
                .arg(pdfName);
        case kPdfWriteFailed:
            return QCoreApplication::translate(
                       "marquetta::Export",
                       "Writing \"%1\" failed; an earlier file of that name is kept.")
                .arg(pdfName);
        default:
            return QCoreApplication::translate("marquetta::Export",
                                               "\"%1\" cannot be embedded in \"%2\".")
                .arg(jpegName, pdfName);
    }
}

}  // namespace

void ExportJpeg(const QImage& picture, const QString& fileName, const PictureMetadata& metadata) {
    WriteJpegFile(picture, ChangeFileExt(fileName, QStringLiteral(".jpg")), metadata);
}

void ExportBmp(const QImage& picture, const QString& fileName) {
    WriteBmpFile(picture, ChangeFileExt(fileName, QStringLiteral(".bmp")));
}

ExportOutcome ExportPng(const QImage& picture, const QString& fileName,
                        const PictureMetadata& metadata) {
    const QString output = ChangeFileExt(fileName, QStringLiteral(".png"));
    if (!metadata.IsEmpty()) {
        try {
            WritePngFile(picture, output, metadata);
            return {true, QString()};
        } catch (const UserError& error) {
            return {false, error.message()};
        } catch (const std::bad_alloc&) {
            return {false, QCoreApplication::translate("marquetta::Export",
                                                       "Not enough memory to write \"%1\"")
                               .arg(output)};
        }
    }
    TGPImage image(picture);
    Clsid encoder{};
    LookupEncoderClsid("image/png", encoder);
    if (image.SaveImageToFile(output, encoder) != Ok) {
        return {false, image.LastErrorText().isEmpty()
                           ? QCoreApplication::translate("marquetta::Export",
                                                         "\"%1\" could not be written.")
                                 .arg(output)
                           : image.LastErrorText()};
    }
    return {true, QString()};
}

PdfExportOutcome ExportPdf(const QImage& picture, const QString& fileName, bool batchForm,
                           const QString& keepUntouched, const PictureMetadata& metadata) {
    return ExportPdfFrom(
        [&](const QString& jpegName) { WriteJpegFile(picture, jpegName, metadata); }, fileName,
        batchForm, keepUntouched);
}

PdfExportOutcome ExportPdfFrom(const JpegFileWriter& writeJpeg, const QString& fileName,
                               bool batchForm, const QString& keepUntouched) {
    const QString pdfName = ChangeFileExt(fileName, QStringLiteral(".pdf"));
    QString jpegName = ChangeFileExt(fileName, QStringLiteral(".jpg"));
    const bool temporary =
        !batchForm || (!keepUntouched.isEmpty() && QFileInfo(jpegName).absoluteFilePath() ==
                                                       QFileInfo(keepUntouched).absoluteFilePath());
    if (temporary) jpegName = CreateTemporaryJpegName();

    PdfExportOutcome outcome;
    try {
        writeJpeg(jpegName);
    } catch (...) {
        if (temporary) QFile::remove(jpegName);
        throw;
    }
    outcome.ResultCode = JpegFilesToPdf({EncodeNativePath(jpegName).toStdString()},
                                        EncodeNativePath(pdfName).toStdString());
    if (temporary) QFile::remove(jpegName);
    outcome.Detail = PdfFailureDetail(outcome.ResultCode, pdfName, jpegName);
    return outcome;
}

std::optional<UserMessage> PdfResultMessage(int resultCode, bool batchForm) {
    switch (resultCode) {
        case kPdfWritten:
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
