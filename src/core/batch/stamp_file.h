#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/batch/batch_plan.h"
#include "core/batch/failure_effect.h"
#include "core/batch/output_quality.h"
#include "core/errors.h"
#include "core/export/jpeg_results.h"
#include "core/image/fit_size.h"
#include "core/image/picture_metadata.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// Everything one file's stamp needs besides the file: the style, the output
// options, and whether the plan's random placement replaces the style's.
struct StampJob {
    WatermarkStyle Style;
    RenderSettings Settings;
    int FormatIndex = 0;
    bool MakeBackup = false;
    bool RandomPlacement = false;
    // Leaves a source alone when all its results exist and are newer than it.
    bool SkipExisting = false;
    // Whether results keep the source's metadata.
    MetadataChoice Metadata = MetadataChoice::Keep;
    // Marks JPEG and PNG results with our stamp record (also a PDF's JPEG).
    bool WriteStampRecord = false;
    // Leaves a source alone when it carries our record of this very style.
    // Implies WriteStampRecord: what such a run stamps, it marks.
    bool SkipStamped = false;
    // How JPEG sources become JPEG and PDF results.
    JpegResults Jpeg = JpegResults::Reencode;
    // A keep result spliced from its source's data is also decoded whole and
    // compared with what it must hold before it is written (see
    // JpegBlockStampPolicy::VerifyResult).
    bool VerifyJpeg = false;
    // The quality of lossy WebP and AVIF results.
    int OutputQuality = kDefaultOutputQuality;
    // Which sources are opened: JPEG and BMP, or every format of the input
    // table. A picture's transparent parts are laid over the style's
    // background colour.
    PictureInputs Inputs = PictureInputs::JpegAndBmp;
    // The box every result is shrunk to fit in before the mark is drawn, so
    // that the mark is drawn at the result's own resolution; off: results
    // keep the source's size.
    FitBox Resize{};
    // The rights every result carries, a template filled in per file, and
    // whether results leave out the location; written whether or not the
    // source's metadata is kept.
    MetadataRights Rights{};
};

// How the job's sources are decoded.
PictureInputOptions InputOptionsOfJob(const StampJob& job);

// The record the job's results are marked with, or none when it marks none.
std::optional<StampRecord> StampRecordOfJob(const StampJob& job);

// What became of one source: the files written, or the failure naming the
// file and the cause. Nothing of a failed file is left half-written.
struct StampOutcome {
    QStringList Written;
    std::optional<Failure> Problem;
    // Why the source was left alone on purpose; empty when it was not.
    QString Skipped;
    // Something the user should know of a file that was written: a damaged
    // source stamped under a new name.
    QString Warning;
    // Why the job's JPEG mode gave way to a re-encode for this file; empty
    // when it applied or was Reencode.
    QString JpegFallback;
    // What the failure does to the window's run; marquetta-batch goes on
    // whatever it is.
    FailureEffect Effect = FailureEffect::EndsRun;
    // The watermark could not be drawn: the failure names what could not be
    // (a font, a texture), not the file.
    bool DrawingFailed = false;

    bool Succeeded() const { return !Problem.has_value(); }
};

// What a front end that shows each picture watches of its stamp (the window
// shows the working picture and the stamped view while its batch runs).
class StampObserver {
  public:
    virtual ~StampObserver() = default;
    // The source as decoded, before anything is drawn on it.
    virtual void Decoded(const DecodedPicture& picture) = 0;
    // The stamped picture before it is written: the whole picture as the
    // result shows it, in the DCT-domain modes too.
    virtual void Stamped(const QImage& picture) = 0;
};

// How one file's stamp is watched and fed, for a front end that has more
// than the file's name: nobody watches and the file is read by default.
struct StampWatch {
    StampObserver* Observer = nullptr;
    // The source decoded ahead (by a PicturePrefetch), taken instead of
    // decoding the file again. It must be the decode of the file as it is.
    std::optional<DecodedPicture> Prefetched;
};

// One source through the batch step: load, draw, write. With a JPEG mode
// other than Reencode and a JPEG or PDF format, a JPEG source is stamped in
// the DCT domain; where that mode cannot apply, the file is re-encoded and
// the outcome says why; a JPEG source shrunk by the job's Resize keeps none
// of its blocks, so it is re-encoded too. The clean picture is
// not needed once it is stamped, so the watermark is drawn straight onto the
// decoded picture: no second picture, no copy. A source the plan refused is
// not opened at all. With SkipStamped, a source whose result would replace
// it in a format that cannot carry the record (BMP) fails before anything is
// written: a re-run could not tell it was stamped, and would stamp it twice.
// With an observer, the source is decoded to pixels in every mode, so that
// it can be shown.
StampOutcome StampFile(const PlannedFile& file, const StampJob& job, StampWatch watch = {});

}  // namespace marquetta
