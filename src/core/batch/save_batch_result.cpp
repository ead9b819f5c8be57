#include "core/batch/save_batch_result.h"

#include "core/batch/batch_output_names.h"
#include "core/batch/output_formats.h"
#include "core/image/safe_replace.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// A link at a result name is replaced itself; only the source is followed.
LinkPolicy linksOfResult(const QString& source) {
    return LinkPolicy::ResultOf(EncodeNativePath(source).toStdString());
}

BatchSaveOutcome outcomeOf(WriteOutcome written, const OutputFormat& format) {
    return {std::move(written.Problem),
            written.InFormatsMessage ? format.ReportedFailure : FailureEffect::EndsRun};
}

}  // namespace

BatchSaveOutcome SaveBatchResult(const QImage& picture, const QString& source,
                                 const BatchOptions& options, const PictureMetadata& metadata) {
    const OutputFormat* format = FindOutputFormat(options.FormatIndex);
    if (format == nullptr) return {};
    WriteOutcome written =
        format->Write(picture, BatchBaseName(source, options.MakeBackup), true, source, metadata,
                      linksOfResult(source), options.OutputQuality);
    return outcomeOf(std::move(written), *format);
}

BatchSaveOutcome SaveBatchResultFrom(const JpegFileWriter& writeJpeg, const QString& source,
                                     const BatchOptions& options) {
    const OutputFormat* format = FindOutputFormat(options.FormatIndex);
    if (format == nullptr || format->WriteFromJpeg == nullptr) return {};
    WriteOutcome written = format->WriteFromJpeg(
        writeJpeg, BatchBaseName(source, options.MakeBackup), true, source, linksOfResult(source));
    return outcomeOf(std::move(written), *format);
}

}  // namespace marquetta
