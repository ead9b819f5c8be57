#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <cstdio>
#include <limits>
#include <random>

#include "cli/batch_rights.h"
#include "cli/batch_run.h"
#include "cli/batch_style.h"
#include "cli/command_line.h"
#include "cli/pdf_command.h"
#include "cli/progress.h"
#include "core/batch/batch_plan.h"
#include "core/batch/batch_sources.h"
#include "core/batch/file_list.h"
#include "core/batch/shards.h"
#include "core/gdip/gdip_startup.h"
#include "core/native_path.h"
#include "core/settings/all_formats_setting.h"
#include "core/settings/ini_file.h"
#include "core/settings/jpeg_results_setting.h"
#include "core/settings/output_quality_setting.h"
#include "core/settings/resize_setting.h"
#include "core/watermark/text_variables.h"

using namespace marquetta;

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;
// Some file failed for a cause a later run may not meet (a full disk, an I/O
// error, not enough memory): BSD's EX_TEMPFAIL, which job runners retry.
constexpr int kExitTransient = 75;
// What a shell reports for a program ended by Ctrl-C, so that scripts stop too.
constexpr int kExitStopped = 130;

void Print(std::FILE* stream, const QString& text) {
    // Names that are not UTF-8 show their odd bytes as \xHH.
    std::fputs(DisplayPath(text).toLocal8Bit().constData(), stream);
}

int UsageFailure(const QString& message) {
    Print(stderr, QStringLiteral("marquetta-batch: %1\nTry \"marquetta-batch --help\" for more "
                                 "information.\n")
                      .arg(message));
    return kExitUsage;
}

// The bytes of a list file, or of standard input for "-".
std::optional<QByteArray> ReadListFile(const QString& name) {
    QFile file;
    if (name == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    }
    // Opened by its bytes, and only as a regular file, so a pipe cannot block.
    if (!IsRegularFile(name)) return std::nullopt;
    const int fd = ::open(EncodeNativePath(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    return file.readAll();
}

int DryRun(const BatchPlan& plan) {
    for (const PlannedFile& file : plan.Files) {
        if (file.Refusal.isEmpty()) {
            Print(stdout, QStringLiteral("%1 -> %2\n")
                              .arg(file.Source, file.Writes.join(QStringLiteral(", "))));
        } else {
            Print(stdout, QStringLiteral("%1 -> nothing: %2\n").arg(file.Source, file.Refusal));
        }
    }
    for (const Collision& collision : plan.Collisions) {
        Print(stdout, QStringLiteral("collision: %1\n").arg(DescribeCollision(plan, collision)));
    }
    Print(stdout, QStringLiteral("%1 source(s), %2 collision(s); nothing written.\n")
                      .arg(plan.Files.size())
                      .arg(plan.Collisions.size()));
    return kExitWritten;
}

QtMessageHandler qtMessages = nullptr;

// A run from a script or a service has no login session and so no runtime
// folder; Qt's warning about it would be noise on every run.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: "))) return;
    qtMessages(type, context, text);
}

// Each picture is one block of many megabytes. By default glibc maps every
// such block afresh and unmaps it when freed, so the kernel faults in and
// zeroes every page of every picture again: about a fifth of the CPU time of
// a 12 MP file. Kept in one heap that is never trimmed, the blocks of a
// finished file serve the next one; the heap stays at about the pictures in
// flight.
void KeepPictureMemory() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_ARENA_MAX, 1);
}

int RunBatchCommand(const BatchCommand& command) {
    qtMessages = qInstallMessageHandler(QuietQtMessages);
    // Text layout needs a GUI application object, and the offscreen platform
    // gives one without a display; the glyphs do not depend on the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "marquetta-batch";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    const GdiplusSession session;

    BatchStyle style;
    MetadataRights rights;
    try {
        style = ResolveBatchStyle(command.SettingsFile, command.Overrides, command.RandomPlacement);
        rights = RightsOfRun(command);
    } catch (const UsageError& error) {
        return UsageFailure(error.message());
    }

    if (!command.SettingsFile && !QFileInfo::exists(DefaultSettingsFile())) {
        Print(stderr, QStringLiteral("note: no settings file \"%1\"; the window's start values "
                                     "apply where no option is given\n")
                          .arg(DefaultSettingsFile()));
    }

    // Checked once here rather than failed for every file.
    if (!command.OutputFolder.isEmpty() && PathExists(command.OutputFolder) &&
        !IsDirectory(command.OutputFolder)) {
        return UsageFailure(
            QStringLiteral("the output folder \"%1\" is not a folder").arg(command.OutputFolder));
    }
    QStringList paths = command.Paths;
    if (command.FilesFrom) {
        const std::optional<QByteArray> list = ReadListFile(*command.FilesFrom);
        if (!list) {
            return UsageFailure(
                QStringLiteral("the list \"%1\" cannot be read").arg(*command.FilesFrom));
        }
        paths << ParseFileList(*list, command.NulSeparated);
    }
    const PictureInputs inputs = command.AllFormats
                                     ? PictureInputs::AllFormats
                                     : ReadPictureInputsSetting(IniContent::FromFile(
                                           command.SettingsFile.value_or(DefaultSettingsFile())));
    QStringList emptyFolders;
    const QList<BatchSource> sources =
        CollectSources(paths, emptyFolders, inputs,
                       command.Recursive ? FolderDepth::WithSubfolders : FolderDepth::OwnPictures,
                       command.OutputFolder);
    for (const QString& folder : emptyFolders) {
        Print(stderr, (inputs == PictureInputs::JpegAndBmp
                           ? QStringLiteral("warning: no JPEG or BMP picture in \"%1\"\n")
                           : QStringLiteral("warning: no picture in \"%1\"\n"))
                          .arg(folder));
    }

    std::uint64_t seed = 0;
    std::optional<SeededRandom> random;
    if (command.RandomPlacement) {
        seed = command.Seed
                   ? *command.Seed
                   : (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
        random.emplace(seed);
    }
    BatchPlan plan = MakeBatchPlan(
        sources, PlanOptions{command.FormatIndex, command.MakeBackup, command.OutputFolder, inputs},
        random ? &*random : nullptr);
    // Every process of a sharded job plans the whole job, so that all of them
    // see the same collision groups, then keeps its own share.
    if (command.ShardSpec) plan = SelectShard(plan, *command.ShardSpec);
    if (command.DryRun) return DryRun(plan);

    for (const Collision& collision : plan.Collisions) {
        Print(stderr, QStringLiteral("warning: %1; %2\n")
                          .arg(DescribeCollision(plan, collision),
                               DescribeCollisionOutcome(plan, collision)));
    }
    if (command.RandomPlacement && !command.Seed) {
        Print(stderr, QStringLiteral("random placement: --seed %1 repeats this run\n").arg(seed));
    }
    const QString& text = WatermarkTextTemplate(style.Style, style.Settings.Effects);
    if (text.isEmpty()) {
        Print(stderr, QStringLiteral("warning: the watermark text is empty\n"));
    }
    // Whether a variable is known depends on the text alone: told once, not per file.
    if (style.Settings.Effects.ExpandVariables) {
        for (const QString& unknown : UnknownTextVariables(text)) {
            Print(
                stderr,
                QStringLiteral("warning: unknown variable %1 is drawn as written\n").arg(unknown));
        }
    }

    RemoveStaleTemporaryFiles(plan);
    InstallStopHandler();
    KeepPictureMemory();
    const int jobs = command.Jobs > 0 ? command.Jobs : QThread::idealThreadCount();
    Progress progress(stderr, static_cast<int>(plan.Files.size()),
                      command.Quiet ? Progress::Mode::Quiet : Progress::Mode::Normal);
    QElapsedTimer timer;
    timer.start();
    StampJob job{style.Style, style.Settings, command.FormatIndex, command.MakeBackup,
                 command.RandomPlacement};
    job.SkipExisting = command.SkipExisting;
    job.Metadata = command.StripMetadata ? MetadataChoice::Strip : MetadataChoice::Keep;
    job.WriteStampRecord = command.StampRecord || StampRecordSettingOfRun(command.SettingsFile);
    job.SkipStamped = command.SkipStamped;
    job.Inputs = inputs;
    job.Rights = rights;
    job.Jpeg = command.Jpeg
                   ? *command.Jpeg
                   : ReadJpegResults(IniFile(command.SettingsFile.value_or(DefaultSettingsFile())));
    const IniContent stored =
        IniContent::FromFile(command.SettingsFile.value_or(DefaultSettingsFile()));
    job.Resize = command.Resize.value_or(ReadResizeSetting(stored)).Box();
    job.OutputQuality = command.OutputQuality ? *command.OutputQuality : ReadOutputQuality(stored);
    job.VerifyJpeg = command.VerifyJpeg || ReadVerifyJpegResults(stored);
    std::FILE* reportStream = nullptr;
    if (command.ReportFile) {
        reportStream = std::fopen(EncodeNativePath(*command.ReportFile).constData(), "w");
        if (reportStream == nullptr) {
            return UsageFailure(
                QStringLiteral("the report \"%1\" cannot be created").arg(*command.ReportFile));
        }
    }
    RunReport report(reportStream, command.ShardText);
    const RunSummary summary = RunBatch(plan, job, jobs, progress, report);
    const int transient = summary.TransientFailures();
    report.Summary(summary.Written, summary.Skipped, static_cast<int>(summary.Failures.size()),
                   summary.NotProcessed, timer.elapsed(), transient);
    progress.Finish();

    const QString seconds = QString::number(static_cast<double>(timer.elapsed()) / 1000.0, 'f', 1);
    if (summary.NotProcessed > 0) {
        Print(stderr, QStringLiteral("Stopped: %1 of %2 file(s) written, %3 failed, %4 not "
                                     "processed (%5 s).\n")
                          .arg(summary.Written)
                          .arg(plan.Files.size())
                          .arg(summary.Failures.size())
                          .arg(summary.NotProcessed)
                          .arg(seconds));
    } else if (summary.Skipped > 0) {
        Print(stderr, QStringLiteral("%1 of %2 file(s) written, %3 skipped, %4 failed (%5 s).\n")
                          .arg(summary.Written)
                          .arg(plan.Files.size())
                          .arg(summary.Skipped)
                          .arg(summary.Failures.size())
                          .arg(seconds));
    } else {
        Print(stderr, QStringLiteral("%1 of %2 file(s) written, %3 failed (%4 s).\n")
                          .arg(summary.Written)
                          .arg(plan.Files.size())
                          .arg(summary.Failures.size())
                          .arg(seconds));
    }
    if (!summary.Failures.isEmpty()) {
        Print(stderr, QStringLiteral("Failed:\n"));
        for (const FailedSource& failed : summary.Failures) {
            Print(stderr, QStringLiteral("  %1: %2\n").arg(failed.Source, failed.Cause));
        }
    }
    if (summary.NotProcessed > 0) return kExitStopped;
    if (transient > 0) {
        Print(stderr, QStringLiteral("%1 failure(s) came from the machine, not the picture (no "
                                     "space, an I/O error, not enough memory): a later run may "
                                     "succeed.\n")
                          .arg(transient));
        return kExitTransient;
    }
    return summary.Failures.isEmpty() ? kExitWritten : kExitFailures;
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    // Kept as the bytes given, so that a name that is not UTF-8 still opens.
    for (int i = 1; i < argc; ++i) arguments << DecodeNativePath(QByteArray(argv[i]));

    CommandLine line;
    try {
        line = ParseCommandLine(arguments);
    } catch (const UsageError& error) {
        return UsageFailure(error.message());
    }
    switch (line.What) {
        case CommandLine::Action::Help:
            Print(stdout, HelpText());
            return kExitWritten;
        case CommandLine::Action::Version:
            Print(stdout, QStringLiteral("marquetta-batch " MARQUETTA_VERSION "\n"));
            return kExitWritten;
        case CommandLine::Action::Pdf:
            return RunPdfCommand(line.Pdf);
        case CommandLine::Action::Batch:
            break;
    }
    return RunBatchCommand(line.Batch);
}
