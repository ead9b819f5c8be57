#include "core/batch/save_batch_result.h"

#include "core/batch/batch_output_names.h"
#include "core/batch/output_formats.h"
#include "core/image/safe_replace.h"
#include "core/native_path.h"

namespace marquetta {

BatchSaveOutcome SaveBatchResult(const QImage& picture, const QString& source,
                                 const BatchOptions& options, const PictureMetadata& metadata) {
    const OutputFormat* format = FindOutputFormat(options.FormatIndex);
    if (format == nullptr) return {};
    // A link at a result name is replaced itself; only the source is followed.
    const ResultOfSource links(EncodeNativePath(source).toStdString());
    const WriteOutcome written =
        format->Write(picture, BatchBaseName(source, options.MakeBackup), true, source, metadata);
    return {written.Message, written.Detail};
}

BatchSaveOutcome SaveBatchResultFrom(const JpegFileWriter& writeJpeg, const QString& source,
                                     const BatchOptions& options) {
    const OutputFormat* format = FindOutputFormat(options.FormatIndex);
    if (format == nullptr || format->WriteFromJpeg == nullptr) return {};
    const ResultOfSource links(EncodeNativePath(source).toStdString());
    const WriteOutcome written =
        format->WriteFromJpeg(writeJpeg, BatchBaseName(source, options.MakeBackup), true, source);
    return {written.Message, written.Detail};
}

}  // namespace marquetta
