#include "core/batch/stamp_file.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QImage>
#include <new>
#include <optional>
#include <utility>

#include "core/batch/block_stamped_result.h"
#include "core/batch/draw_stamp.h"
#include "core/batch/output_formats.h"
#include "core/batch/rights_of_file.h"
#include "core/batch/save_batch_result.h"
#include "core/batch/style_hash.h"
#include "core/export/jpeg_block_stamp.h"
#include "core/image/fitted_picture.h"
#include "core/image/input_formats.h"
#include "core/image/picture_decoders.h"
#include "core/image/result_metadata.h"
#include "core/image/stamp_record.h"
#include "core/native_path.h"
#include "core/result.h"
#include "core/watermark/render_watermark.h"
#include "core/watermark/text_variables.h"

namespace marquetta {

namespace {

StampOutcome Failed(const QString& message, const QString& detail = QString()) {
    return {{}, Failure{message, detail}, {}, {}, {}};
}

StampOutcome Failed(const Failure& failure) {
    return {{}, failure, {}, {}, {}};
}

// True when every result exists and was modified after the source.
bool ResultsAreNewer(const PlannedFile& file) {
    struct stat source {};
    if (::stat(EncodeNativePath(file.Source).constData(), &source) != 0) return false;
    for (const QString& written : file.Writes) {
        struct stat result {};
        if (::stat(EncodeNativePath(written).constData(), &result) != 0) return false;
        const bool newer = result.st_mtim.tv_sec != source.st_mtim.tv_sec
                               ? result.st_mtim.tv_sec > source.st_mtim.tv_sec
                               : result.st_mtim.tv_nsec > source.st_mtim.tv_nsec;
        if (!newer) return false;
    }
    return !file.Writes.isEmpty();
}

bool CarriesStampRecord(int formatIndex) {
    const OutputFormat* format = FindOutputFormat(formatIndex);
    return format != nullptr && format->CarriesStampRecord;
}

// For --skip-stamped: the outcome of a source that must not be stamped now,
// because it already carries this style's record or because its result could
// not carry one; none when it is to be stamped.
std::optional<StampOutcome> LeaveStampedSourceAlone(const PlannedFile& file, const StampJob& job,
                                                    const StampRecord& record) {
    if (file.ReplacesSource && !CarriesStampRecord(job.FormatIndex)) {
        return Failed(
            QStringLiteral("\"%1\" is not replaced: a BMP result cannot carry the stamp record, "
                           "so a later run could stamp it twice.")
                .arg(file.Source),
            QStringLiteral("Write the results under new names (backup) or in another format."));
    }
    const std::optional<StampRecord> carried = ReadStampRecordOfFile(file.Source);
    if (carried && carried->StyleHash == record.StyleHash) {
        return StampOutcome{
            {}, std::nullopt, QStringLiteral("it is already stamped with this style"), {}, {}};
    }
    return std::nullopt;
}

// The job's settings with the plan's random placement, when it has one.
RenderSettings PlacedSettings(const PlannedFile& file, const StampJob& job) {
    RenderSettings settings = job.Settings;
    if (job.RandomPlacement) {
        settings.HorzPlacement = file.RandomPlace.Horz;
        settings.VertPlacement = file.RandomPlace.Vert;
    }
    return settings;
}

StampOutcome DrawingFailed(Failure failure) {
    StampOutcome outcome = Failed(failure.Message, failure.Detail);
    outcome.DrawingFailed = true;
    return outcome;
}

// The failure of a damaged source whose result would replace it: its grey
// or garbled decode must never take the place of what is left of the photo.
Failure DamagedSourceNotReplaced(const QString& source, const QString& damage) {
    return {QStringLiteral("\"%1\" is damaged (%2): it is not replaced by a stamped copy of what "
                           "could be read.")
                .arg(source, damage),
            QCoreApplication::translate(
                "marquetta::Batch",
                "Stamp it under a new name (\"Make backup\" or another format) to "
                "keep the original.")};
}

QString DamagedSourceStamped(const QString& source, const QString& damage) {
    return QStringLiteral("\"%1\" is damaged (%2): stamped as far as it could be read.")
        .arg(source, damage);
}

// A damaged source is never replaced by its grey or garbled decode: that is
// the file's failure. Under a new name it is stamped, and `warning` says so.
void AddWarning(QString& warning, const QString& more) {
    if (more.isEmpty()) return;
    warning = warning.isEmpty() ? more : warning + QLatin1Char(' ') + more;
}

// Broken metadata is no damage to the picture: the file is stamped, in
// place too, and the user is told what its result leaves out.
void WarnOfMetadataLeftOut(const QString& source, const QStringList& leftOut, QString& warning) {
    if (leftOut.isEmpty()) return;
    AddWarning(warning, QStringLiteral("\"%1\": the result is written without %2.")
                            .arg(source, leftOut.join(QStringLiteral(" and "))));
}

std::optional<StampOutcome> CheckDamage(const PlannedFile& file, const DecodedPicture& decoded,
                                        QString& warning) {
    if (decoded.Damage.isEmpty()) return std::nullopt;
    if (file.ReplacesSource) {
        return StampOutcome{{}, DamagedSourceNotReplaced(file.Source, decoded.Damage), {}, {}, {}};
    }
    warning = DamagedSourceStamped(file.Source, decoded.Damage);
    return std::nullopt;
}

// A result that could not be written.
StampOutcome NotWritten(const BatchSaveOutcome& saved) {
    StampOutcome outcome;
    outcome.Problem = saved.Problem;
    outcome.Effect = saved.Effect;
    return outcome;
}

// The whole picture as a DCT-domain result shows it, for a watcher: the
// result itself holds only the blocks the mark changed.
std::optional<Failure> RenderForView(const DecodedPicture& decoded, QImage& view,
                                     const PlannedFile& file, WatermarkStyle style,
                                     RenderSettings settings) {
    // A cut text is told once, by the result's own stamp.
    static_cast<void>(PrepareWatermarkText(
        style, settings, {file.Source, decoded.Pixels.size(), decoded.Metadata, file.Position}));
    return RenderWatermark(decoded.Pixels, view, style, settings);
}

// Why a DCT-domain mode gives way for a source the job shrinks.
QString ShrunkNote(FitBox box) {
    return QStringLiteral("the result is shrunk to fit within %1x%2 pixels")
        .arg(box.Width)
        .arg(box.Height);
}

// The whole file of a JPEG source, read once for the DCT-domain stamp and,
// where that gives way, for the decode; nothing for the other formats, which
// the stamp gives way for by their name alone.
Result<QByteArray> SourceBytes(const PlannedFile& file,
                               const std::optional<DecodedPicture>& decoded) {
    if (decoded) return decoded->JpegBytes;
    const InputFormat* format = InputFormatOfName(file.Source, PictureInputs::JpegAndBmp);
    if (format == nullptr || format->Decoder != InputDecoder::Jpeg) return QByteArray();
    return ReadJpegSource(file.Source);
}

// The decode of the source: from its bytes when they were read already.
Result<DecodedPicture> Decode(const PlannedFile& file, const StampJob& job,
                              const QByteArray& bytes) {
    if (!bytes.isEmpty()) return DecodeJpegSource(file.Source, bytes);
    return LoadDecodedPicture(file.Source, InputOptionsOfJob(job));
}

}  // namespace

std::optional<StampRecord> StampRecordOfJob(const StampJob& job) {
    if (!job.WriteStampRecord && !job.SkipStamped) return std::nullopt;
    return StampRecordFor(job.Style, job.Settings, job.RandomPlacement, job.FormatIndex, job.Resize,
                          job.OutputQuality, job.Rights);
}

PictureInputOptions InputOptionsOfJob(const StampJob& job) {
    return {job.Inputs, job.Style.BackgroundColor | 0xFF000000u, job.Resize};
}

StampOutcome StampFile(const PlannedFile& file, const StampJob& job, StampWatch watch) {
    // An existing picture at a result's name is in the way only of a source
    // that is to be stamped again.
    const bool mayBeFinished = file.Refusal.isEmpty() || file.RefusedForExistingPicture;
    if (job.SkipExisting && mayBeFinished && ResultsAreNewer(file)) {
        return {{}, std::nullopt, QStringLiteral("its results exist and are newer"), {}, {}};
    }
    if (!file.Refusal.isEmpty()) return Failed(file.Refusal);
    // Qt's and the standard library's containers report a failed allocation
    // by throwing; a file's pictures and bytes are the largest of a run, so a
    // shortage is told as this file's failure.
    try {
        const std::optional<StampRecord> record = StampRecordOfJob(job);
        if (job.SkipStamped) {
            if (std::optional<StampOutcome> outcome = LeaveStampedSourceAlone(file, job, *record))
                return std::move(*outcome);
        }
        const RenderSettings settings = PlacedSettings(file, job);
        // A watched file is shown whole in every mode, so it is decoded
        // first; the DCT-domain modes then need no decode of their own.
        std::optional<DecodedPicture> decoded = std::move(watch.Prefetched);
        if (watch.Observer != nullptr && !decoded) {
            Result<DecodedPicture> loaded = LoadDecodedPicture(file.Source, InputOptionsOfJob(job));
            if (!loaded) return Failed(loaded.Problem());
            decoded = std::move(*loaded);
        }
        QString warning;
        if (decoded) {
            if (watch.Observer != nullptr) watch.Observer->Decoded(*decoded);
            if (std::optional<StampOutcome> refused = CheckDamage(file, *decoded, warning))
                return std::move(*refused);
        }
        QString fallback;
        // The source's file as read once: the DCT-domain stamp and, where it
        // gives way, the decode both take it.
        QByteArray bytes;
        bool blockStamped = job.Jpeg != JpegResults::Reencode;
        if (blockStamped && JpegSourceShrinks(file.Source, job.Resize)) {
            fallback = ShrunkNote(job.Resize);
            blockStamped = false;
        }
        if (blockStamped) {
            if (decoded && watch.Observer != nullptr) {
                QImage view;
                std::optional<Failure> failure =
                    RenderForView(*decoded, view, file, job.Style, settings);
                watch.Observer->Stamped(view);
                if (failure) return DrawingFailed(std::move(*failure));
            }
            Result<QByteArray> read = SourceBytes(file, decoded);
            if (!read) return Failed(read.Problem());
            bytes = std::move(*read);
            JpegBlockStampPolicy policy;
            policy.VerifyResult = job.VerifyJpeg;
            Result<BlockStampedResult> result = SaveBlockStampedResult(
                file.Source, bytes, job.Jpeg, policy, job.Style, settings, file.Position,
                BatchOptions{job.FormatIndex, job.MakeBackup, file.Place}, job.Metadata, record,
                job.Rights);
            if (!result) return Failed(result.Problem());
            BlockStampedResult& stamped = *result;
            if (stamped.RenderFailure) return DrawingFailed(std::move(*stamped.RenderFailure));
            if (stamped.Fallback.isEmpty()) {
                if (stamped.Saved.Problem) return NotWritten(stamped.Saved);
                AddWarning(warning, stamped.TextNote);
                WarnOfMetadataLeftOut(file.Source, stamped.MetadataLeftOut, warning);
                return {file.Writes, std::nullopt, {}, warning, {}};
            }
            fallback = stamped.Fallback;
        }
        if (!decoded) {
            Result<DecodedPicture> loaded = Decode(file, job, bytes);
            if (!loaded) return Failed(loaded.Problem());
            decoded = std::move(*loaded);
            if (std::optional<StampOutcome> refused = CheckDamage(file, *decoded, warning))
                return std::move(*refused);
        }
        QImage& picture = decoded->Pixels;
        DrawnStamp drawn = DrawStamp(picture, decoded->Metadata, file, job.Style, settings);
        // Told after the damage a source may have, on the same line.
        AddWarning(warning, drawn.TextNote);
        std::optional<Failure> failure = std::move(drawn.Problem);
        // In a DCT-domain mode the view was shown before the mode gave way.
        if (watch.Observer != nullptr && !blockStamped) {
            watch.Observer->Stamped(picture);
        }
        if (failure) return DrawingFailed(std::move(*failure));
        const PictureMetadata carried = MetadataForResult(
            decoded->Metadata, job.Metadata, record,
            RightsOfFile(job.Rights,
                         {file.Source, picture.size(), decoded->Metadata, file.Position}));
        const BatchSaveOutcome saved = SaveBatchResult(
            picture, file.Source,
            BatchOptions{job.FormatIndex, job.MakeBackup, file.Place, job.OutputQuality}, carried);
        if (saved.Problem) return NotWritten(saved);
        WarnOfMetadataLeftOut(file.Source, MetadataLeftOut(carried), warning);
        return {file.Writes, std::nullopt, {}, warning, fallback};
    } catch (const std::bad_alloc&) {
        StampOutcome outcome = Failed(
            QCoreApplication::translate("marquetta::Batch", "Not enough memory to stamp \"%1\".")
                .arg(file.Source));
        outcome.Problem->Kind = FailureKind::Transient;
        return outcome;
    }
}

}  // namespace marquetta
