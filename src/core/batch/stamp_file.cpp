#include "core/batch/stamp_file.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QImage>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "core/batch/block_stamped_result.h"
#include "core/batch/output_formats.h"
#include "core/batch/save_batch_result.h"
#include "core/batch/style_hash.h"
#include "core/image/picture_decoders.h"
#include "core/image/stamp_record.h"
#include "core/native_path.h"
#include "core/watermark/render_watermark.h"
#include "core/watermark/text_variables.h"

namespace marquetta {

namespace {

StampOutcome Failed(const QString& message, const QString& detail = QString()) {
    return {{}, Failure{message, detail}, {}, {}, {}};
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
    return static_cast<BatchFormat>(formatIndex) != BatchFormat::Bmp;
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

}  // namespace

std::optional<StampRecord> StampRecordOfJob(const StampJob& job) {
    if (!job.WriteStampRecord && !job.SkipStamped) return std::nullopt;
    return StampRecordFor(job.Style, job.Settings, job.RandomPlacement, job.FormatIndex);
}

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

StampOutcome StampFile(const PlannedFile& file, const StampJob& job) {
    if (!file.Refusal.isEmpty()) return Failed(file.Refusal);
    if (job.SkipExisting && ResultsAreNewer(file)) {
        return {{}, std::nullopt, QStringLiteral("its results exist and are newer"), {}, {}};
    }
    try {
        const std::optional<StampRecord> record = StampRecordOfJob(job);
        if (job.SkipStamped) {
            if (std::optional<StampOutcome> outcome = LeaveStampedSourceAlone(file, job, *record))
                return std::move(*outcome);
        }
        QString fallback;
        if (job.Jpeg != JpegResults::Reencode) {
            BlockStampedResult stamped = SaveBlockStampedResult(
                file.Source, job.Jpeg, job.Style, PlacedSettings(file, job), file.Position,
                BatchOptions{job.FormatIndex, job.MakeBackup}, job.Metadata, record);
            if (stamped.RenderFailure) return {{}, std::move(stamped.RenderFailure), {}, {}, {}};
            if (stamped.Fallback.isEmpty()) {
                if (stamped.Saved.Message) {
                    return Failed(stamped.Saved.Message->Text, stamped.Saved.Detail);
                }
                return {file.Writes, std::nullopt, {}, stamped.TextNote, {}};
            }
            fallback = stamped.Fallback;
        }
        DecodedPicture decoded = LoadDecodedPicture(file.Source);
        QString warning;
        if (!decoded.Damage.isEmpty()) {
            if (file.ReplacesSource) {
                return {{}, DamagedSourceNotReplaced(file.Source, decoded.Damage), {}, {}, {}};
            }
            warning = DamagedSourceStamped(file.Source, decoded.Damage);
        }
        QImage& picture = decoded.Pixels;
        RenderSettings settings = PlacedSettings(file, job);
        WatermarkStyle style = job.Style;
        const QString textNote = PrepareWatermarkText(
            style, settings, {file.Source, picture.size(), decoded.Metadata, file.Position});
        // Told after the damage a source may have, on the same line.
        if (!textNote.isEmpty()) warning += (warning.isEmpty() ? "" : " ") + textNote;
        if (std::optional<Failure> failure = DrawWatermark(picture, style, settings)) {
            return {{}, std::move(failure), {}, {}, {}};
        }
        const BatchSaveOutcome saved =
            SaveBatchResult(picture, file.Source, BatchOptions{job.FormatIndex, job.MakeBackup},
                            MetadataForResult(decoded.Metadata, job.Metadata, record));
        if (saved.Message) return Failed(saved.Message->Text, saved.Detail);
        return {file.Writes, std::nullopt, {}, warning, fallback};
    } catch (const UserError& error) {
        return {{}, Failure::From(error), {}, {}, {}};
    } catch (const std::bad_alloc&) {
        return Failed(
            QCoreApplication::translate("marquetta::Batch", "Not enough memory to stamp \"%1\".")
                .arg(file.Source));
    } catch (const std::exception& error) {
        return Failed(QStringLiteral("\"%1\" could not be stamped: %2")
                          .arg(file.Source, QString::fromLocal8Bit(error.what())));
    }
}

}  // namespace marquetta
