/*
 * Stamps a batch source's JPEG in the DCT domain and writes its result. It checks that the output
 * format can take JPEG bytes, then reads the blocks from the bytes already read. It fills in the
 * text and stamps unless the reader already gave a fallback, then builds the carried metadata and
 * hands a writer to SaveBatchResultFrom. A fallback or a render failure returns before anything is
 * written.
 */
#include "core/batch/block_stamped_result.h"

#include "core/batch/output_formats.h"
#include "core/batch/rights_of_file.h"
#include "core/export/jpeg_block_stamp.h"
#include "core/image/result_metadata.h"
#include "core/watermark/text_variables.h"

namespace marquetta {

Result<BlockStampedResult> SaveBlockStampedResult(
    const QString& source, const QByteArray& bytes, JpegResults mode,
    const JpegBlockStampPolicy& policy, const WatermarkStyle& style, const RenderSettings& settings,
    int position, const BatchOptions& options, MetadataChoice metadata,
    const std::optional<StampRecord>& stamp, const MetadataRights& rights) {
    // Only formats with a WriteFromJpeg writer can take stamped blocks; any other format becomes a
    // fallback, with nothing written.
    const OutputFormat* format = FindOutputFormat(options.FormatIndex);
    if (format == nullptr || format->WriteFromJpeg == nullptr) {
        return BlockStampedResult{
            QStringLiteral("the output format is not JPEG or PDF"), std::nullopt, {}, {}, {}};
    }
    Result<JpegBlockStamp> read = JpegBlockStamp::Read(source, bytes, mode, policy);
    if (!read) return read.Problem();
    JpegBlockStamp& blocks = *read;
    QString textNote;
    if (blocks.Fallback().isEmpty()) {
        // The text is filled into copies, so the caller's style keeps its variables for the next
        // file.
        WatermarkStyle drawnStyle = style;
        RenderSettings drawnSettings = settings;
        textNote = PrepareWatermarkText(drawnStyle, drawnSettings,
                                        {source, blocks.Size(), blocks.Metadata(), position});
        if (std::optional<Failure> failure = blocks.Stamp(drawnStyle, drawnSettings)) {
            return BlockStampedResult{QString(), std::move(failure), {}, {}, {}};
        }
    }
    // Checked after the stamp as well as before, so a fallback present at this point, however it
    // was set, stops the write.
    if (!blocks.Fallback().isEmpty())
        return BlockStampedResult{blocks.Fallback(), std::nullopt, {}, {}, {}};
    const PictureMetadata carried = MetadataForResult(
        blocks.Metadata(), metadata, stamp,
        RightsOfFile(rights, {source, blocks.Size(), blocks.Metadata(), position}));
    return BlockStampedResult{QString(), std::nullopt,
                              SaveBatchResultFrom(
                                  [&](const QString& jpegName, const LinkPolicy& links) {
                                      return blocks.Write(jpegName, carried, links);
                                  },
                                  source, options),
                              MetadataLeftOut(carried), textNote};
}

}  // namespace marquetta
