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
#include "core/batch/folder_scan.h"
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

}  // namespace

QStringList CollectSources(const QStringList& paths, QStringList& emptyFolders) {
    QStringList sources;
    for (QString path : paths) {
        if (!IsDirectory(path)) {
            sources << path;
            continue;
        }
        while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
        const qsizetype before = sources.size();
        ScanFolder(path, sources);
        if (sources.size() == before) emptyFolders << path;
    }
    return sources;
}

BatchPlan MakeBatchPlan(const QStringList& sources, int formatIndex, bool makeBackup,
                        RandomSource* random) {
    BatchPlan plan;
    struct Use {
        QString Name;
        QList<int> Writers;
        QList<int> Readers;
    };
    std::map<QString, Use> uses;
    std::map<QString, int> firstSourceOf;
    std::vector<int> parent(static_cast<size_t>(sources.size()));
    std::iota(parent.begin(), parent.end(), 0);

    for (int index = 0; index < sources.size(); ++index) {
        PlannedFile file;
        file.Source = sources[index];
        file.Position = index + 1;
        file.Writes = FilesWritten(file.Source, formatIndex, makeBackup);
        if (random != nullptr) file.RandomPlace = DrawRandomPlacement(*random);
        const QString sourceKey = FileKey(file.Source);
        const auto [first, isFirst] = firstSourceOf.try_emplace(sourceKey, index);
        if (!isFirst) {
            file.Refusal =
                QCoreApplication::translate("marquetta::Batch",
                                            "%1 is not processed: it is the same picture as %2.")
                    .arg(Quoted(file.Source), Quoted(sources[first->second]));
        }
        for (const QString& written : file.Writes) {
            const QString writtenKey = FileKey(written);
            if (writtenKey == sourceKey) file.ReplacesSource = true;
            Use& use = uses[writtenKey];
            if (use.Name.isEmpty()) use.Name = written;
            if (file.Refusal.isEmpty() && !use.Writers.isEmpty()) {
                file.Refusal = QCoreApplication::translate(
                                   "marquetta::Batch",
                                   "%1 is not processed: it would overwrite %2, the result of %3.")
                                   .arg(Quoted(file.Source), Quoted(written),
                                        Quoted(sources[use.Writers.first()]));
            }
            if (!use.Writers.contains(index)) use.Writers << index;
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

void RemoveStaleTemporaryFiles(const BatchPlan& plan) {
    for (const QString& folder : FoldersWritten(plan)) {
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

}  // namespace marquetta
