#include "core/batch/output_formats.h"

#include <QCoreApplication>

#include "core/export/picture_exports.h"
#include "core/image/file_name_rules.h"

namespace marquetta {

namespace {

WriteOutcome WriteJpeg(const QImage& picture, const QString& base, bool, const QString&,
                       const PictureMetadata& metadata, const LinkPolicy& links) {
    ExportJpeg(picture, base, metadata, links);
    return {};
}

// BMP has no place for metadata.
WriteOutcome WriteBmp(const QImage& picture, const QString& base, bool, const QString&,
                      const PictureMetadata&, const LinkPolicy& links) {
    ExportBmp(picture, base, links);
    return {};
}

WriteOutcome WritePng(const QImage& picture, const QString& base, bool, const QString&,
                      const PictureMetadata& metadata, const LinkPolicy& links) {
    const ExportOutcome png = ExportPng(picture, base, metadata, links);
    if (png.Written) return {};
    return {PngFailureMessage(), png.Detail, png.Kind};
}

WriteOutcome WritePdf(const QImage& picture, const QString& base, bool batchForm,
                      const QString& source, const PictureMetadata& metadata,
                      const LinkPolicy& links) {
    const PdfExportOutcome pdf = ExportPdf(picture, base, batchForm, source, metadata, links);
    return {PdfResultMessage(pdf.ResultCode, batchForm), pdf.Detail, pdf.Kind};
}

WriteOutcome WriteJpegFrom(const JpegFileWriter& writeJpeg, const QString& base, bool,
                           const QString&, const LinkPolicy& links) {
    writeJpeg(ChangeFileExt(base, QStringLiteral(".jpg")), links);
    return {};
}

WriteOutcome WritePdfFrom(const JpegFileWriter& writeJpeg, const QString& base, bool batchForm,
                          const QString& source, const LinkPolicy& links) {
    const PdfExportOutcome pdf = ExportPdfFrom(writeJpeg, base, batchForm, source, links);
    return {PdfResultMessage(pdf.ResultCode, batchForm), pdf.Detail, pdf.Kind};
}

constexpr OutputFormat kFormats[] = {
    {BatchFormat::Jpg, "*.jpg",
     QT_TRANSLATE_NOOP("marquetta::Batch", "JPEG image file (*.jpg)|*.jpg"), "jpg", ".jpg", false,
     FailureEffect::EndsRun, true, "jpeg-quality-100", WriteJpeg, WriteJpegFrom, true},
    {BatchFormat::Jpeg, "*.jpeg",
     QT_TRANSLATE_NOOP("marquetta::Batch", "JPEG image file (*.jpeg)|*.jpeg"), "jpeg", ".jpg",
     false, FailureEffect::EndsRun, true, "jpeg-quality-100", WriteJpeg, WriteJpegFrom, true},
    {BatchFormat::Bmp, "*.bmp", QT_TRANSLATE_NOOP("marquetta::Batch", "Bitmaps (*.bmp)|*.bmp"),
     "bmp", ".bmp", false, FailureEffect::EndsRun, false, "bmp", WriteBmp, nullptr, false},
    {BatchFormat::Png, "*.png", QT_TRANSLATE_NOOP("marquetta::Batch", "PNG (*.png)|*.png"), "png",
     ".png", false, FailureEffect::ShownAndRunGoesOn, true, "png", WritePng, nullptr, false},
    {BatchFormat::Pdf, "*.pdf", QT_TRANSLATE_NOOP("marquetta::Batch", "PDF (*.pdf)|*.pdf"), "pdf",
     ".pdf", true, FailureEffect::ShownAndRunGoesOn, true, "jpeg-quality-100", WritePdf,
     WritePdfFrom, false},
};

}  // namespace

std::span<const OutputFormat> OutputFormats() {
    return kFormats;
}

const OutputFormat* FindOutputFormat(int index) {
    for (const OutputFormat& format : kFormats) {
        if (static_cast<int>(format.Format) == index) return &format;
    }
    return nullptr;
}

const OutputFormat* FindOutputFormatByOption(const QString& name) {
    for (const OutputFormat& format : kFormats) {
        if (name.compare(QLatin1String(format.OptionName), Qt::CaseInsensitive) == 0) {
            return &format;
        }
    }
    return nullptr;
}

QStringList BatchDialogItems() {
    QStringList items;
    for (const OutputFormat& format : kFormats) items << QLatin1String(format.DialogItem);
    return items;
}

QString SaveDialogFilter() {
    QStringList entries;
    for (const OutputFormat& format : kFormats)
        entries << QCoreApplication::translate("marquetta::Batch", format.SaveEntry);
    return entries.join(QLatin1Char('|'));
}

QStringList OutputFormatOptionNames() {
    QStringList names;
    for (const OutputFormat& format : kFormats) names << QLatin1String(format.OptionName);
    return names;
}

}  // namespace marquetta
