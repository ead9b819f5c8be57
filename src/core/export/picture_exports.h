#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "core/errors.h"
#include "core/image/picture_metadata.h"
#include "core/image/safe_replace.h"
#include "core/result.h"
#include "core/user_message.h"

namespace marquetta {

// The four writers of the stamped picture, shared by "Save image as ..." and
// the batch run. Each takes the name the user gave and writes the name with
// its own extension (".jpg", ".bmp", ".png", ".pdf"). `metadata` is the
// source picture's, as loaded; the writers fit it to the result and leave out
// what a format cannot carry (see WriteJpegFile, WritePngFile). Empty
// metadata writes exactly what the export writes without it. `links` says
// which links at the written names are followed: every one for a name the
// user chose, only the source's own for a batch result (LinkPolicy::ResultOf).

// Quality 100, baseline. Returns the writer's failure, if any.
std::optional<Failure> ExportJpeg(const QImage& picture, const QString& fileName,
                                  const PictureMetadata& metadata = PictureMetadata(),
                                  const LinkPolicy& links = LinkPolicy());
// 24-bit BMP, which carries no metadata. Returns the writer's failure, if any.
std::optional<Failure> ExportBmp(const QImage& picture, const QString& fileName,
                                 const LinkPolicy& links = LinkPolicy());

// The PNG and PDF writers' failures come with a fixed message: the caller
// shows it and, as its detail, the file and the cause.
struct ExportOutcome {
    bool Written = false;
    QString Detail;
    FailureKind Kind = FailureKind::Picture;
};

// Through the image encoder registered for "image/png"; with metadata or a
// link rule other than the default, through the PNG writer itself, since an
// encoder takes only the picture and the name (the bytes are the same).
ExportOutcome ExportPng(const QImage& picture, const QString& fileName,
                        const PictureMetadata& metadata = PictureMetadata(),
                        const LinkPolicy& links = LinkPolicy());

struct PdfExportOutcome {
    int ResultCode = 0;  // the PDF writer's result code
    QString Detail;
    // A failure's kind: transient when a full disk or an I/O error stopped the writer.
    FailureKind Kind = FailureKind::Picture;
};

// A one-page PDF through an intermediate JPEG. Interactive form: the JPEG is
// an UnnamedFile in the temporary folder, which never has a name, so nothing
// of it is left however the process ends. Batch form: the JPEG is the name
// with ".jpg" and stays beside the PDF, except where that name is
// `keepUntouched` (the batch's own source photo): then an unnamed JPEG is
// embedded instead, so asking for a PDF never overwrites the original. The
// intermediate JPEG carries the metadata, and the PDF embeds it unchanged.
// The intermediate JPEG's failure, when it cannot be written (the PDF writer
// is then not called), comes back instead of an outcome. A PDF failure's
// detail tells what the disk holds: the earlier PDF kept or none, and the
// JPEG written beside it.
Result<PdfExportOutcome> ExportPdf(const QImage& picture, const QString& fileName, bool batchForm,
                                   const QString& keepUntouched = QString(),
                                   const PictureMetadata& metadata = PictureMetadata(),
                                   const LinkPolicy& links = LinkPolicy());

// Writes a JPEG file under exactly the name it is given, following the links
// the policy says; returns the failure, if any.
using JpegFileWriter =
    std::function<std::optional<Failure>(const QString& jpegName, const LinkPolicy& links)>;

// ExportPdf with a JPEG that `writeJpeg` makes: the same names, the same
// intermediate JPEG rules, the same result codes. A greyscale JPEG is
// embedded as grey.
Result<PdfExportOutcome> ExportPdfFrom(const JpegFileWriter& writeJpeg, const QString& fileName,
                                       bool batchForm, const QString& keepUntouched = QString(),
                                       const LinkPolicy& links = LinkPolicy());

// The detail of a PDF whose writing failed (kPdfWriteFailed), as the disk
// holds it: the earlier file of that name is kept, or there is none.
QString PdfWriteFailedDetail(const QString& pdfName);

// The message for a PDF result code; the batch form says nothing on success.
std::optional<UserMessage> PdfResultMessage(int resultCode, bool batchForm);

// The message for a failed PNG write.
UserMessage PngFailureMessage();

}  // namespace marquetta
