#include "core/batch/save_batch_result.h"

#include "core/batch/batch_output_names.h"
#include "core/batch/output_formats.h"
#include "core/image/safe_replace.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// The name the results are based on and the links their writers follow.
struct ResultTarget {
    QString Base;
    LinkPolicy Links;
};

// Beside the source, a link at a result name is replaced itself and only
// the source is followed. Under an output folder, the folders are made first
// and the results written only into the one held open for them.
Result<ResultTarget> TargetOf(const QString& source, const BatchOptions& options) {
    if (options.Place.Folder.isEmpty()) {
        return ResultTarget{BatchBaseName(source, options.MakeBackup),
                            LinkPolicy::ResultOf(EncodeNativePath(source).toStdString())};
    }
    Result<std::shared_ptr<const HeldFolder>> folder = MakeResultFolders(options.Place);
    if (!folder) return folder.Problem();
    return ResultTarget{options.Place.Base, LinkPolicy::ResultIn(std::move(*folder))};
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
    const Result<ResultTarget> target = TargetOf(source, options);
    if (!target) return {target.Problem()};
    WriteOutcome written = format->Write(picture, target->Base, true, source, metadata,
                                         target->Links, options.OutputQuality);
    return outcomeOf(std::move(written), *format);
}

BatchSaveOutcome SaveBatchResultFrom(const JpegFileWriter& writeJpeg, const QString& source,
                                     const BatchOptions& options) {
    const OutputFormat* format = FindOutputFormat(options.FormatIndex);
    if (format == nullptr || format->WriteFromJpeg == nullptr) return {};
    const Result<ResultTarget> target = TargetOf(source, options);
    if (!target) return {target.Problem()};
    WriteOutcome written =
        format->WriteFromJpeg(writeJpeg, target->Base, true, source, target->Links);
    return outcomeOf(std::move(written), *format);
}

}  // namespace marquetta
