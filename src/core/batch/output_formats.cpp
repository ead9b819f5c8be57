/*
 * Holds the table of batch output formats, one row per format giving its dialog texts,
 * command-line name, extension, failure effect, hash encoding and writers, and answers lookups
 * over that table. Each writer adapts one export call to the table's common Write or WriteFromJpeg
 * signature and turns its result into a WriteOutcome. A PNG or PDF failure is put into that
 * format's own message and flagged, so the caller applies the row's ReportedFailure; the other
 * writers' failures stay unflagged. Lookups return pointers into the static table. Dialog texts
 * are stored untranslated and translated on each call.
 */
#include "core/batch/output_formats.h"

#include <QCoreApplication>

#include "core/batch/output_quality.h"
#include "core/export/picture_exports.h"
#include "core/image/avif_writer.h"
#include "core/image/file_name_rules.h"
#include "core/image/webp_writer.h"
#include "core/pdf/jpeg_to_pdf.h"

namespace marquetta {

namespace {

// A failure the writer tells in its own words.
WriteOutcome Written(std::optional<Failure> failure) {
    // The flag stays false, so SaveBatchResult treats any failure here as ending the run; an empty
    // failure is a plain success with no note.
    return {std::move(failure), false, std::nullopt};
}

WriteOutcome InFormatsMessage(const UserMessage& message, const QString& detail, FailureKind kind) {
    // The flag is set so the caller takes the effect from the format's row, while the export's own
    // detail and kind are kept.
    return {Failure{message.Text, detail, kind}, true, std::nullopt};
}

// Parameters a writer does not use are left unnamed, so every writer still fits the table's Write
// pointer type.
WriteOutcome WriteJpeg(const QImage& picture, const QString& base, bool, const QString&,
                       const PictureMetadata& metadata, const LinkPolicy& links, int) {
    return Written(ExportJpeg(picture, base, metadata, links));
}

// BMP has no place for metadata.
WriteOutcome WriteBmp(const QImage& picture, const QString& base, bool, const QString&,
                      const PictureMetadata&, const LinkPolicy& links, int) {
    return Written(ExportBmp(picture, base, links));
}

WriteOutcome WritePng(const QImage& picture, const QString& base, bool, const QString&,
                      const PictureMetadata& metadata, const LinkPolicy& links, int) {
    const ExportOutcome png = ExportPng(picture, base, metadata, links);
    // Success carries neither a problem nor a note.
    if (png.Written) return {};
    return InFormatsMessage(PngFailureMessage(), png.Detail, png.Kind);
}

// The PDF writer's result: its failure in the message of its result code;
// the interactive form's success says so.
WriteOutcome PdfOutcome(const Result<PdfExportOutcome>& pdf, bool batchForm) {
    // A failed export call, as opposed to a result code, passes through unflagged and so ends the
    // run.
    if (!pdf) return Written(pdf.Problem());
    // Whether a code has a message depends on the form; with no message the outcome is empty,
    // meaning success with nothing to say.
    const std::optional<UserMessage> message = PdfResultMessage(pdf->ResultCode, batchForm);
    if (!message) return {};
    // The written code is not a failure: its message becomes the note the interactive form shows.
    if (pdf->ResultCode == kPdfWritten) return {std::nullopt, false, message};
    // Any other code that has a message is a flagged failure, whose effect comes from the PDF row.
    return InFormatsMessage(*message, pdf->Detail, pdf->Kind);
}

WriteOutcome WritePdf(const QImage& picture, const QString& base, bool batchForm,
                      const QString& source, const PictureMetadata& metadata,
                      const LinkPolicy& links, int) {
    return PdfOutcome(ExportPdf(picture, base, batchForm, source, metadata, links), batchForm);
}

// WebP and AVIF tell their failures in their own words, as JPEG does.
WriteOutcome WriteWebp(const QImage& picture, const QString& base, bool, const QString&,
                       const PictureMetadata& metadata, const LinkPolicy& links, int quality) {
    // Lossy WebP encodes with the run's quality, so its row sets TakesQuality.
    return Written(WriteWebpFile(picture, ChangeFileExt(base, QStringLiteral(".webp")),
                                 WebpCompression::Lossy, quality, metadata, links));
}

WriteOutcome WriteWebpLossless(const QImage& picture, const QString& base, bool, const QString&,
                               const PictureMetadata& metadata, const LinkPolicy& links, int) {
    // The run's quality is ignored and the maximum is passed instead, which is why this row takes
    // no quality and shares the "png" hash encoding.
    return Written(WriteWebpFile(picture, ChangeFileExt(base, QStringLiteral(".webp")),
                                 WebpCompression::Lossless, kMaxOutputQuality, metadata, links));
}

WriteOutcome WriteAvif(const QImage& picture, const QString& base, bool, const QString&,
                       const PictureMetadata& metadata, const LinkPolicy& links, int quality) {
    return Written(WriteAvifFile(picture, ChangeFileExt(base, QStringLiteral(".avif")), quality,
                                 metadata, links));
}

WriteOutcome WriteJpegFrom(const JpegFileWriter& writeJpeg, const QString& base, bool,
                           const QString&, const LinkPolicy& links) {
    // Both JPEG rows use this writer, so a "*.jpeg" choice also writes a .jpg file, matching that
    // row's Extension.
    return Written(writeJpeg(ChangeFileExt(base, QStringLiteral(".jpg")), links));
}

WriteOutcome WritePdfFrom(const JpegFileWriter& writeJpeg, const QString& base, bool batchForm,
                          const QString& source, const LinkPolicy& links) {
    return PdfOutcome(ExportPdfFrom(writeJpeg, base, batchForm, source, links), batchForm);
}

// FindOutputFormat matches on the Format value, while the dialog lists follow row order. Rows must
// therefore stay in enum order, so that a dialog position and a BatchFormat value name the same
// row.
constexpr OutputFormat kFormats[] = {
    {BatchFormat::Jpg, "*.jpg",
     QT_TRANSLATE_NOOP("marquetta::Batch", "JPEG image file (*.jpg)|*.jpg"), "jpg", ".jpg", false,
     FailureEffect::EndsRun, true, "jpeg-quality-100", false, WriteJpeg, WriteJpegFrom},
    {BatchFormat::Jpeg, "*.jpeg",
     QT_TRANSLATE_NOOP("marquetta::Batch", "JPEG image file (*.jpeg)|*.jpeg"), "jpeg", ".jpg",
     false, FailureEffect::EndsRun, true, "jpeg-quality-100", false, WriteJpeg, WriteJpegFrom},
    {BatchFormat::Bmp, "*.bmp", QT_TRANSLATE_NOOP("marquetta::Batch", "Bitmaps (*.bmp)|*.bmp"),
     "bmp", ".bmp", false, FailureEffect::EndsRun, false, "bmp", false, WriteBmp, nullptr},
    {BatchFormat::Png, "*.png", QT_TRANSLATE_NOOP("marquetta::Batch", "PNG (*.png)|*.png"), "png",
     ".png", false, FailureEffect::ShownAndRunGoesOn, true, "png", false, WritePng, nullptr},
    {BatchFormat::Pdf, "*.pdf", QT_TRANSLATE_NOOP("marquetta::Batch", "PDF (*.pdf)|*.pdf"), "pdf",
     ".pdf", true, FailureEffect::ShownAndRunGoesOn, true, "jpeg-quality-100", false, WritePdf,
     WritePdfFrom},
    // The formats for the web. Their failures end the window's run as a JPEG
    // writer's do; their results carry the record in their XMP. A lossless
    // WebP holds the very pixels a PNG result holds.
    {BatchFormat::Webp, "*.webp", QT_TRANSLATE_NOOP("marquetta::Batch", "WebP (*.webp)|*.webp"),
     "webp", ".webp", false, FailureEffect::EndsRun, true, "webp", true, WriteWebp, nullptr},
    {BatchFormat::WebpLossless, QT_TRANSLATE_NOOP("marquetta::Batch", "*.webp (lossless)"),
     QT_TRANSLATE_NOOP("marquetta::Batch", "WebP lossless (*.webp)|*.webp"), "webp-lossless",
     ".webp", false, FailureEffect::EndsRun, true, "png", false, WriteWebpLossless, nullptr},
    {BatchFormat::Avif, "*.avif", QT_TRANSLATE_NOOP("marquetta::Batch", "AVIF (*.avif)|*.avif"),
     "avif", ".avif", false, FailureEffect::EndsRun, true, "avif", true, WriteAvif, nullptr},
};

}  // namespace

// The span views the static array, so it and the row pointers stay valid for the whole program.
std::span<const OutputFormat> OutputFormats() {
    return kFormats;
}

// A linear scan by enum value; a negative or unknown index, such as 8, gives null.
const OutputFormat* FindOutputFormat(int index) {
    for (const OutputFormat& format : kFormats) {
        if (static_cast<int>(format.Format) == index) return &format;
    }
    return nullptr;
}

bool TakesJpegResults(int index) {
    const OutputFormat* format = FindOutputFormat(index);
    // An unknown index counts as not taking JPEG results, because a null row is checked first.
    return format != nullptr && format->WriteFromJpeg != nullptr;
}

bool TakesOutputQuality(int index) {
    const OutputFormat* format = FindOutputFormat(index);
    // An unknown index counts as taking no quality.
    return format != nullptr && format->TakesQuality;
}

const OutputFormat* FindOutputFormatByOption(const QString& name) {
    for (const OutputFormat& format : kFormats) {
        // The whole name is compared ignoring case, so "WEBP-LOSSLESS" finds the lossless row and
        // "webp" finds only the lossy one.
        if (name.compare(QLatin1String(format.OptionName), Qt::CaseInsensitive) == 0) {
            return &format;
        }
    }
    return nullptr;
}

QStringList BatchDialogItems() {
    QStringList items;
    // Only an item with words in it is in the translations; the others come
    // back as they are.
    for (const OutputFormat& format : kFormats)
        items << QCoreApplication::translate("marquetta::Batch", format.DialogItem);
    return items;
}

QString SaveDialogFilter() {
    QStringList entries;
    for (const OutputFormat& format : kFormats)
        entries << QCoreApplication::translate("marquetta::Batch", format.SaveEntry);
    // Each entry is already "caption|mask", so joining with the same separator gives "JPEG image
    // file (*.jpg)|*.jpg|JPEG image file (*.jpeg)|*.jpeg|...".
    return entries.join(QLatin1Char('|'));
}

QStringList OutputFormatOptionNames() {
    QStringList names;
    // Option names are never translated, so they stay the same on the command line whatever the
    // language.
    for (const OutputFormat& format : kFormats) names << QLatin1String(format.OptionName);
    return names;
}

}  // namespace marquetta
