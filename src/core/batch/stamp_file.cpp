#include "core/batch/stamp_file.h"

#include <QImage>
#include <exception>
#include <new>

#include "core/batch/save_batch_result.h"
#include "core/image/picture_decoders.h"
#include "core/watermark/render_watermark.h"

namespace marquetta {

namespace {

StampOutcome Failed(const QString& message, const QString& detail = QString()) {
    return {{}, Failure{message, detail}};
}

}  // namespace

StampOutcome StampFile(const PlannedFile& file, const StampJob& job) {
    if (!file.Refusal.isEmpty()) return Failed(file.Refusal);
    try {
        QImage picture = LoadPicture(file.Source);
        RenderSettings settings = job.Settings;
        if (job.RandomPlacement) {
            settings.HorzPlacement = file.RandomPlace.Horz;
            settings.VertPlacement = file.RandomPlace.Vert;
        }
        DrawWatermark(picture, job.Style, settings);
        const BatchSaveOutcome saved =
            SaveBatchResult(picture, file.Source, BatchOptions{job.FormatIndex, job.MakeBackup});
        if (saved.Message) return Failed(saved.Message->Text, saved.Detail);
        return {file.Writes, std::nullopt};
    } catch (const UserError& error) {
        return {{}, Failure::From(error)};
    } catch (const std::bad_alloc&) {
        return Failed(QStringLiteral("Not enough memory to stamp \"%1\".").arg(file.Source));
    } catch (const std::exception& error) {
        return Failed(QStringLiteral("\"%1\" could not be stamped: %2")
                          .arg(file.Source, QString::fromLocal8Bit(error.what())));
    }
}

}  // namespace marquetta
