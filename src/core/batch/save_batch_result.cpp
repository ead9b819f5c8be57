#include "core/batch/save_batch_result.h"

#include "core/batch/batch_output_names.h"

namespace marquetta {

BatchSaveOutcome SaveBatchResult(const QImage& picture, const QString& source,
                                 const BatchOptions& options) {
    const QString base = BatchBaseName(source, options.MakeBackup);
    BatchSaveOutcome outcome;
    switch (static_cast<BatchFormat>(options.FormatIndex)) {
        case BatchFormat::Jpg:
        case BatchFormat::Jpeg:
            ExportJpeg(picture, base);
            break;
        case BatchFormat::Bmp:
            ExportBmp(picture, base);
            break;
        case BatchFormat::Png: {
            const ExportOutcome png = ExportPng(picture, base);
            if (!png.Written) {
                outcome.Message = PngFailureMessage();
                outcome.Detail = png.Detail;
            }
            break;
        }
        case BatchFormat::Pdf: {
            const PdfExportOutcome pdf = ExportPdf(picture, base, true, source);
            outcome.Message = PdfResultMessage(pdf.ResultCode, true);
            outcome.Detail = pdf.Detail;
            break;
        }
    }
    return outcome;
}

}  // namespace marquetta
