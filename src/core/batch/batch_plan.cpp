#include "core/batch/batch_plan.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>

#include "core/batch/batch_output_names.h"
#include "core/image/file_name_rules.h"
#include "core/image/input_formats.h"
#include "core/image/temporary_files.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// One spelling per file: symbolic links followed as the writers follow them
// (to the name finally meant, which need not exist yet), then the folder
// resolved, the name kept, so that files not written yet compare too.
QString ResolvedName(const QString& path) {
    QString name = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    constexpr int kMaxLinks = 40;
    for (int link = 0; link < kMaxLinks && IsSymLink(name); ++link) {
        const QString target = ReadLink(name);
        if (target.isEmpty()) break;
        const QString folder = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
        name = QDir::cleanPath(target.startsWith(QLatin1Char('/')) ? target : folder + target);
    }
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString parent = name.left(std::max<qsizetype>(slash, 1));
    char* real = ::realpath(EncodeNativePath(parent).constData(), nullptr);
    const QString folder = real != nullptr ? DecodeNativePath(QByteArray(real)) : parent;
    std::free(real);
    return (folder == QLatin1String("/") ? QString() : folder) + name.mid(slash);
}

// What makes two names one file: the device and inode of a file that exists
// (so hard links meet too), the resolved name of one that does not yet.
QString FileKey(const QString& path) {
    struct stat st {};
    if (::stat(EncodeNativePath(path).constData(), &st) == 0) {
        return QStringLiteral("inode %1:%2")
            .arg(static_cast<qulonglong>(st.st_dev))
            .arg(static_cast<qulonglong>(st.st_ino));
    }
    return QStringLiteral("name ") + ResolvedName(path);
}

int Root(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString NameList(const BatchPlan& plan, const QList<int>& indices) {
    QStringList names;
    for (int index : indices) names << Quoted(plan.Files[index].Source);
    if (names.size() < 2) return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// A file already at `written` that is no source of the run and that a result
// must not take the place of: a picture (a name a run takes as a source) that
// is not this source's result by our naming rules. A name made with "_wtm"
// is one of the source's own results from an earlier run; a PNG or PDF is
// no source of a plain run, so such a file is taken for the source's earlier
// result (a PNG that is a source of this run is protected as a source).
// A JPEG or BMP name without "_wtm" may be a photo of its own ("a.jpg"
// beside "a.bmp" or "a.JPG"): nothing on it tells an earlier result of this
// source from that photo, so it is kept. A run that takes every input format
// keeps a PNG, TIFF, WebP, HEIC or AVIF name the same way.
bool IsOtherPicture(const QString& written, bool makeBackup, PictureInputs inputs) {
    if (makeBackup || !IsPictureFileName(ExtractFileName(written), inputs)) return false;
    return IsSymLink(written) || (PathExists(written) && !IsDirectory(written));
}

// What the planner knows of the run when it judges a source's writes.
struct RunFiles {
    const QStringList& Sources;
    bool MakeBackup;
    PictureInputs Inputs;
    // The first source that is each file, by the file's key.
    std::map<QString, int> FirstSourceOf;
    // The processed source whose result each file is, by the file's key.
    std::map<QString, int> ResultOf;
};

struct Refused {
    QString Text;
    bool ExistingPicture = false;
};

// Why `source` must not write `written` (a file that is not the source
// itself), or nothing: it is another source of the run, a processed source's
// result, or another picture.
Refused OverwriteRefusal(const QString& source, const QString& written, const QString& writtenKey,
                         const RunFiles& run) {
    if (run.FirstSourceOf.count(writtenKey) != 0) {
        return {QCoreApplication::translate(
                    "marquetta::Batch",
                    "%1 is not processed: it would overwrite %2, another source of this run.")
                    .arg(Quoted(source), Quoted(written))};
    }
    if (const auto result = run.ResultOf.find(writtenKey); result != run.ResultOf.end()) {
        return {
            QCoreApplication::translate(
                "marquetta::Batch", "%1 is not processed: it would overwrite %2, the result of %3.")
                .arg(Quoted(source), Quoted(written), Quoted(run.Sources[result->second]))};
    }
    if (IsOtherPicture(written, run.MakeBackup, run.Inputs)) {
        return {QCoreApplication::translate("marquetta::Batch",
                                            "%1 is not processed: it would overwrite %2, an "
                                            "existing picture that is not its result.")
                    .arg(Quoted(source), Quoted(written)),
                true};
    }
    return {};
}

}  // namespace

BatchPlan MakeBatchPlan(const QStringList& sources, int formatIndex, bool makeBackup,
                        RandomSource* random) {
    return MakeBatchPlan(SourcesFromCurrentFolder(sources), PlanOptions{formatIndex, makeBackup},
                         random);
}

BatchPlan MakeBatchPlan(const QList<BatchSource>& batchSources, const PlanOptions& options,
                        RandomSource* random) {
    QStringList sources;
    for (const BatchSource& source : batchSources) sources << source.Path;
    BatchPlan plan;
    struct Use {
        QString Name;
        QList<int> Writers;
        QList<int> Readers;
    };
    std::map<QString, Use> uses;
    std::vector<int> parent(static_cast<size_t>(sources.size()));
    std::iota(parent.begin(), parent.end(), 0);

    // Every source is known before any is judged: a result must not take the
    // place of a source that comes later in the list either.
    RunFiles run{sources, options.MakeBackup, options.Inputs, {}, {}};
    std::vector<QString> sourceKeys;
    for (int index = 0; index < sources.size(); ++index) {
        sourceKeys.push_back(FileKey(sources[index]));
        run.FirstSourceOf.try_emplace(sourceKeys.back(), index);
    }

    for (int index = 0; index < sources.size(); ++index) {
        PlannedFile file;
        file.Source = sources[index];
        file.Position = index + 1;
        if (random != nullptr) file.RandomPlace = DrawRandomPlacement(*random);
        if (options.OutputFolder.isEmpty()) {
            file.Writes = FilesWritten(file.Source, BatchBaseName(file.Source, options.MakeBackup),
                                       options.FormatIndex);
        } else if (const Result<ResultPlace> place =
                       PlaceUnder(options.OutputFolder, batchSources[index], options.MakeBackup)) {
            file.Place = *place;
            file.Writes = FilesWritten(file.Source, file.Place.Base, options.FormatIndex);
        } else {
            file.Refusal = place.Problem().Message;
        }
        const QString& sourceKey = sourceKeys[static_cast<size_t>(index)];
        const int first = run.FirstSourceOf.at(sourceKey);
        if (file.Refusal.isEmpty() && first != index) {
            file.Refusal =
                QCoreApplication::translate("marquetta::Batch",
                                            "%1 is not processed: it is the same picture as %2.")
                    .arg(Quoted(file.Source), Quoted(sources[first]));
        }
        QStringList writtenKeys;
        for (const QString& written : file.Writes) {
            const QString writtenKey = FileKey(written);
            writtenKeys << writtenKey;
            if (writtenKey == sourceKey) file.ReplacesSource = true;
            Use& use = uses[writtenKey];
            if (use.Name.isEmpty()) use.Name = written;
            if (!use.Writers.contains(index)) use.Writers << index;
            if (file.Refusal.isEmpty() && writtenKey != sourceKey) {
                const Refused refused = OverwriteRefusal(file.Source, written, writtenKey, run);
                file.Refusal = refused.Text;
                file.RefusedForExistingPicture = refused.ExistingPicture;
            }
        }
        if (file.Refusal.isEmpty()) {
            for (const QString& writtenKey : writtenKeys)
                run.ResultOf.try_emplace(writtenKey, index);
        }
        Use& read = uses[sourceKey];
        if (read.Name.isEmpty()) read.Name = file.Source;
        read.Readers << index;
        plan.Files << file;
    }

    for (auto& [key, use] : uses) {
        QList<int> touching = use.Writers;
        QList<int> readers;
        for (int reader : use.Readers) {
            if (!use.Writers.contains(reader)) readers << reader;
            if (!touching.contains(reader)) touching << reader;
        }
        if (use.Writers.isEmpty() || touching.size() < 2) continue;
        for (int other : touching) parent[Root(parent, other)] = Root(parent, touching.first());
        plan.Collisions << Collision{use.Name, use.Writers, readers};
    }
    std::sort(
        plan.Collisions.begin(), plan.Collisions.end(), [](const Collision& a, const Collision& b) {
            const int firstA = std::min(a.Writers.first(), a.Readers.value(0, a.Writers.first()));
            const int firstB = std::min(b.Writers.first(), b.Readers.value(0, b.Writers.first()));
            return firstA != firstB ? firstA < firstB : a.File < b.File;
        });

    std::map<int, qsizetype> groupOfRoot;
    for (int index = 0; index < sources.size(); ++index) {
        const int root = Root(parent, index);
        const auto [found, added] = groupOfRoot.try_emplace(root, plan.Groups.size());
        if (added) plan.Groups.append(QList<int>());
        plan.Groups[found->second] << index;
    }
    return plan;
}

QStringList FoldersWritten(const BatchPlan& plan) {
    QStringList folders;
    for (const PlannedFile& file : plan.Files) {
        for (const QString& written : file.Writes) {
            const qsizetype slash = written.lastIndexOf(QLatin1Char('/'));
            const QString folder =
                slash < 0 ? QStringLiteral(".") : written.left(std::max<qsizetype>(slash, 1));
            if (!folders.contains(folder)) folders << folder;
        }
    }
    return folders;
}

// Under an output folder the folders are reached as the results reach
// them, through no link below it; the others by their paths.
void RemoveStaleTemporaryFiles(const BatchPlan& plan) {
    BatchPlan beside;
    QStringList underOutput;
    for (const PlannedFile& file : plan.Files) {
        if (file.Place.Folder.isEmpty()) {
            beside.Files << file;
            continue;
        }
        const std::shared_ptr<const HeldFolder> folder = ExistingResultFolder(file.Place);
        if (!folder) continue;
        const QString path = QString::fromStdString(folder->Path());
        if (underOutput.contains(path)) continue;
        underOutput << path;
        RemoveStaleTemporaryFilesIn(folder->Descriptor());
    }
    for (const QString& folder : FoldersWritten(beside)) {
        RemoveStaleTemporaryFiles(EncodeNativePath(folder).toStdString());
    }
}

QString DescribeCollision(const BatchPlan& plan, const Collision& collision) {
    QString text = QStringLiteral("%1 would be written for %2")
                       .arg(Quoted(collision.File), NameList(plan, collision.Writers));
    if (!collision.Readers.isEmpty()) {
        text += QStringLiteral(" and is the source %1").arg(NameList(plan, collision.Readers));
    }
    return text;
}

QString DescribeCollisionOutcome(const BatchPlan& plan, const Collision& collision) {
    for (int index : collision.Writers + collision.Readers) {
        if (plan.Files[index].Refusal.isEmpty()) {
            return QStringLiteral("only %1 is processed").arg(Quoted(plan.Files[index].Source));
        }
    }
    return QStringLiteral("none of them is processed");
}

}  // namespace marquetta
