#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "core/batch/shards.h"
#include "core/export/jpeg_results.h"
#include "core/gdip/gdip_types.h"
#include "core/settings/resize_setting.h"
#include "core/watermark/layout_effects.h"
#include "core/watermark/random_placement.h"

namespace marquetta {

// A command line that cannot be run as given; the message says what is wrong.
class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// The style values given on the command line; each one set replaces the
// value from the settings file. The layout and effects are the rows' own
// (LayoutEffectOverrides).
struct StyleOverrides : LayoutEffectOverrides {
    std::optional<QString> Text;
    std::optional<QString> Font;
    std::optional<int> Size;
    std::optional<int> Border;
    std::optional<ARGB> BorderColor;
    std::optional<ARGB> FillColor;
    std::optional<int> Angle;
    std::optional<Placement> Place;
    std::optional<QPoint> Offset;
    std::optional<QString> Texture;
    std::optional<int> Quality;
    std::optional<int> Smoothing;
};

struct BatchCommand {
    std::optional<QString> SettingsFile;
    StyleOverrides Overrides;
    int FormatIndex = 0;
    bool MakeBackup = false;
    bool RandomPlacement = false;
    std::optional<std::uint64_t> Seed;
    int Jobs = 0;  // 0: one per core
    bool DryRun = false;
    // No line per file and no bar: only failures and the summary.
    bool Quiet = false;
    // Sources listed in a file ("-": standard input), after those named.
    std::optional<QString> FilesFrom;
    bool NulSeparated = false;
    std::optional<Shard> ShardSpec;
    QString ShardText;  // "K/N" as given, for the report
    bool SkipExisting = false;
    bool StripMetadata = false;
    // --verify: keep results spliced from their source's data are decoded
    // whole and compared before they are written.
    bool VerifyJpeg = false;
    // Marks results with our stamp record (also when the settings file asks).
    bool StampRecord = false;
    // Skips sources already stamped with this style; marks what it stamps.
    bool SkipStamped = false;
    // Folders also give their PNG, TIFF, WebP, HEIC and AVIF pictures, and
    // such files are opened (also when the settings file asks).
    bool AllFormats = false;
    // Rights texts for the results' metadata, each replacing the settings
    // file's; unset: the settings file's, else none.
    std::optional<QString> RightsCreator;
    std::optional<QString> RightsCopyright;
    std::optional<QString> RightsTerms;
    std::optional<QString> RightsUrl;
    // Results leave out the location (also when the settings file asks).
    bool RemoveLocation = false;
    // How JPEG sources become JPEG and PDF results; unset: the settings
    // file's choice.
    std::optional<JpegResults> Jpeg;
    // How results are sized (--resize, --long-edge, --no-resize); unset: the
    // settings file's choice.
    std::optional<ResizeChoice> Resize;
    // The quality of lossy WebP and AVIF results; unset: the settings file's
    // choice.
    std::optional<int> OutputQuality;
    std::optional<QString> ReportFile;
    // Results go under this folder, each at its source's path relative to
    // the folder argument it was found in (or to the current folder); empty:
    // beside the sources.
    QString OutputFolder;
    // A folder argument also gives the pictures of its subfolders.
    bool Recursive = false;
    QStringList Paths;
};

struct PdfCommand {
    QString Output;
    QStringList Jpegs;
};

struct CommandLine {
    enum class Action { Batch, Pdf, Help, Version };
    Action What = Action::Batch;
    BatchCommand Batch;
    PdfCommand Pdf;
};

// Reads the arguments after the program's name. Throws UsageError.
CommandLine ParseCommandLine(const QStringList& arguments);

// The text of --help.
QString HelpText();

}  // namespace marquetta
