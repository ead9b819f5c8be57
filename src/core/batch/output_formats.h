#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

#include "core/batch/failure_effect.h"
#include "core/errors.h"
#include "core/export/picture_exports.h"
#include "core/image/picture_metadata.h"
#include "core/user_message.h"

namespace marquetta {

// The output formats of a batch run, numbered as the batch dialog's choices
// (and, from 1, as the entries of the save dialog). New formats come after
// the first five, so that stored choices keep their meaning.
enum class BatchFormat {
    Jpg = 0,
    Jpeg = 1,
    Bmp = 2,
    Png = 3,
    Pdf = 4,
    Webp = 5,
    WebpLossless = 6,
    Avif = 7
};

// What a writer has to tell: its failure, if any, and whether the failure is
// told in a message of the format's own (a PNG or PDF failure: "Error write
// to PNG format.", with the file and the cause as detail); or, on success,
// the word the interactive PDF says of itself.
struct WriteOutcome {
    std::optional<Failure> Problem;
    bool InFormatsMessage = false;
    std::optional<UserMessage> Note;
};

// One output format: where it is offered, the file it writes, its writer.
// A new format is one row here plus its writer.
struct OutputFormat {
    BatchFormat Format;
    const char* DialogItem;  // the batch dialog's item
    const char* SaveEntry;   // the save dialog's entry: caption and mask
    const char* OptionName;  // marquetta-batch --format
    const char* Extension;   // what the writer puts on the name it is given
    // The batch form leaves the stamped JPEG it embeds beside the result.
    bool KeepsIntermediateJpeg;
    // What a failure its writer reports in a message of the format's own (a
    // PNG or PDF failure) does to the window's batch run; any other failure
    // (a JPEG or BMP writer's, a PDF's intermediate JPEG's) ends it.
    FailureEffect ReportedFailure;
    // Whether the result can carry our stamp record (in its metadata, or in
    // the JPEG a PDF embeds), so that a later run can tell it is stamped.
    bool CarriesStampRecord;
    // How the result encodes its pixels, as the style hash names it: results
    // whose pixels come out alike share it.
    const char* HashEncoding;
    // Whether the result quality (1 to 100, the batch settings' "Quality of
    // WebP and AVIF results" and --output-quality) decides its pixels; the
    // style hash then names the quality too.
    bool TakesQuality;
    // Writes `picture` under `base` with the format's extension, with the
    // metadata the format can carry (none: the bytes of a plain result). The
    // batch form is told the source, which it never overwrites with anything
    // but the result itself; `links` says which links at the written names
    // are followed; `quality` is used by the formats that take it.
    WriteOutcome (*Write)(const QImage& picture, const QString& base, bool batchForm,
                          const QString& source, const PictureMetadata& metadata,
                          const LinkPolicy& links, int quality);
    // For the formats that are or embed a JPEG: the same result from a JPEG
    // that `writeJpeg` makes (a JPEG stamped in the DCT domain). Null for
    // the other formats.
    WriteOutcome (*WriteFromJpeg)(const JpegFileWriter& writeJpeg, const QString& base,
                                  bool batchForm, const QString& source, const LinkPolicy& links);
};

// Every format, in the order of the dialogs.
std::span<const OutputFormat> OutputFormats();

// The format at the batch dialog's index, or null.
const OutputFormat* FindOutputFormat(int index);
// Whether the choice of how JPEG sources become results applies to the
// format at the batch dialog's index: it is or embeds a JPEG.
bool TakesJpegResults(int index);
// Whether the result quality applies to the format at the batch dialog's index.
bool TakesOutputQuality(int index);
// The format named by its command-line name (any case), or null.
const OutputFormat* FindOutputFormatByOption(const QString& name);

// The batch dialog's items and the save dialog's filter, from the table.
QStringList BatchDialogItems();
QString SaveDialogFilter();
// The command-line names, in order: "jpg", "jpeg", ...
QStringList OutputFormatOptionNames();

}  // namespace marquetta
