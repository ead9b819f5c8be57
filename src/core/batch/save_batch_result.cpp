#include "core/batch/save_batch_result.h"

#include "core/batch/batch_output_names.h"
#include "core/batch/output_formats.h"

namespace marquetta {

BatchSaveOutcome SaveBatchResult(const QImage& picture, const QString& source,
                                 const BatchOptions& options) {
    const OutputFormat* format = FindOutputFormat(options.FormatIndex);
    if (format == nullptr) return {};
    const WriteOutcome written =
        format->Write(picture, BatchBaseName(source, options.MakeBackup), true, source);
    return {written.Message, written.Detail};
}

}  // namespace marquetta
