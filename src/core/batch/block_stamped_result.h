#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/batch/save_batch_result.h"
#include "core/errors.h"
#include "core/export/jpeg_results.h"
#include "core/image/picture_metadata.h"
#include "core/result.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

struct JpegBlockStampPolicy;

// What became of a batch source stamped in the DCT domain.
struct BlockStampedResult {
    // Why the mode gave way to a re-encode; nothing was written then.
    QString Fallback;
    // The render's failure; nothing was written then.
    std::optional<Failure> RenderFailure;
    // What the written result has to tell, as SaveBatchResult says it.
    BatchSaveOutcome Saved;
    // What the result leaves out of the source's metadata because it is
    // broken (see MetadataLeftOut).
    QStringList MetadataLeftOut;
    // The note of a text cut to its limit once its variables were filled in.
    QString TextNote;
};

// The batch result of `source` written as `options` say, with its JPEG
// stamped in the DCT domain in `mode` (Exact or KeepQuality) from `bytes`, the
// source's file as it was read once, its text filled in for the source at
// `position` in the batch as the pixel path fills it, carrying the source's
// metadata as `metadata` chooses, `stamp` when there is one and `rights`
// filled in for the source (RightsOfFile). Where the mode cannot apply (the
// format is not JPEG or PDF, or the source does not allow it), nothing is
// written and Fallback says why. The failure names the file when the bytes
// cannot be read as a JPEG at all; one of a result that cannot be written is
// in Saved. The window's batch run and marquetta-batch both call this, so
// they write the same bytes.
Result<BlockStampedResult> SaveBlockStampedResult(
    const QString& source, const QByteArray& bytes, JpegResults mode,
    const JpegBlockStampPolicy& policy, const WatermarkStyle& style, const RenderSettings& settings,
    int position, const BatchOptions& options, MetadataChoice metadata,
    const std::optional<StampRecord>& stamp = std::nullopt, const MetadataRights& rights = {});

}  // namespace marquetta
