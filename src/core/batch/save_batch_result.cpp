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

// The name the results are based on, its folders made first when it lies
// under an output folder.
Result<QString> ResultBase(const QString& source, const BatchOptions& options) {
    if (options.Place.Folder.isEmpty()) return BatchBaseName(source, options.MakeBackup);
    if (std::optional<Failure> failure = MakeResultFolders(options.Place))
        return std::move(*failure);
    return options.Place.Base;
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
    const Result<QString> base = ResultBase(source, options);
    if (!base) return {base.Problem()};
    WriteOutcome written = format->Write(picture, *base, true, source, metadata,
                                         linksOfResult(source), options.OutputQuality);
    return outcomeOf(std::move(written), *format);
}

BatchSaveOutcome SaveBatchResultFrom(const JpegFileWriter& writeJpeg, const QString& source,
                                     const BatchOptions& options) {
    const OutputFormat* format = FindOutputFormat(options.FormatIndex);
    if (format == nullptr || format->WriteFromJpeg == nullptr) return {};
    const Result<QString> base = ResultBase(source, options);
    if (!base) return {base.Problem()};
    WriteOutcome written =
        format->WriteFromJpeg(writeJpeg, *base, true, source, linksOfResult(source));
    return outcomeOf(std::move(written), *format);
}

}  // namespace marquetta
