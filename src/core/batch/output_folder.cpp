/*
 * Places a source's results under an output folder and opens the folder they are written into.
 * PlaceUnder turns the source's path into one relative to its base, refusing a path that leaves
 * it. The reaching functions walk that relative path one folder at a time by descriptor from the
 * opened output folder, making missing parts or not. The returned HeldFolder owns the last
 * descriptor together with the result's folder path.
 */
#include "core/batch/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/batch/batch_output_names.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

QString Absolute(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// True when some path part is exactly "..": "a/../b" and "../x" climb out, while "a..b/c" does
// not.
bool ClimbsOut(const QString& relative) {
    return relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) ||
           relative.contains(QLatin1String("/../")) || relative.endsWith(QLatin1String("/.."));
}

QString WithoutTrailingSlashes(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

Failure FolderFailure(const QString& folder, int err) {
    return {QCoreApplication::translate("marquetta::Batch",
                                        "The folder \"%1\" for the results cannot be made: %2.")
                .arg(folder, QString::fromLocal8Bit(std::strerror(err))),
            QString(), FailureKindOfErrno(err)};
}

// mkdir -p by the name's bytes; false with errno set when a part cannot be made.
bool MakeFolderPath(const QByteArray& path) {
    // Makes each prefix ending at a slash in turn; the search starts at 1 so a leading "/" is no
    // empty part. For example, "/a/b" makes "/a", then "/a/b", and an existing part (EEXIST) is
    // passed over.
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? path : path.left(slash);
        if (::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST) return false;
        if (slash < 0) return true;
    }
}

// Closes a folder's descriptor however the walk ends.
class FolderHandle {
  public:
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Hands the descriptor on; the destructor then closes nothing.
    int Release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

}  // namespace

QList<BatchSource> SourcesFromCurrentFolder(const QStringList& paths) {
    QList<BatchSource> sources;
    for (const QString& path : paths) sources << BatchSource{path, QString()};
    return sources;
}

Result<ResultPlace> PlaceUnder(const QString& outputFolder, const BatchSource& source,
                               bool makeBackup) {
    // An empty base is the current folder; both paths are made absolute and cleaned before the
    // prefix test.
    const QString base = Absolute(source.Base.isEmpty() ? QStringLiteral(".") : source.Base);
    const QString path = Absolute(source.Path);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    // A path outside the base, or the base itself, gives an empty relative path and is refused;
    // base "/p/trip" with path "/p/trip/d/a.jpg" gives "d/a.jpg".
    const QString relative = path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
    if (relative.isEmpty() || ClimbsOut(relative)) {
        const QString from =
            source.Base.isEmpty()
                ? QCoreApplication::translate("marquetta::Batch", "the current folder")
                : QLatin1Char('"') + source.Base + QLatin1Char('"');
        return Failure{QCoreApplication::translate(
                           "marquetta::Batch",
                           "\"%1\" is not processed: it lies outside %2, so its result would "
                           "not be written under the output folder \"%3\".")
                           .arg(source.Path, from, outputFolder),
                       QString()};
    }
    const QString folder = WithoutTrailingSlashes(outputFolder);
    // An output folder of "/" is joined without doubling the slash: "/" and "d/a.jpg" give
    // "/d/a.jpg".
    const QString under =
        (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + relative;
    return ResultPlace{outputFolder, relative, BatchBaseName(under, makeBackup)};
}

namespace {

// The folder of `place`'s result, reached from the output folder without
// following a link below it; the missing folders made when `make` says so.
Result<std::shared_ptr<const HeldFolder>> ReachResultFolder(const ResultPlace& place, bool make) {
    // The output folder is the user's own choice: its links are followed.
    const QString root = WithoutTrailingSlashes(place.Folder);
    // Only the output folder is made by path; everything below it is made and opened relative to
    // descriptors.
    if (make && !MakeFolderPath(EncodeNativePath(root))) return FolderFailure(root, errno);
    FolderHandle folder(
        ::open(EncodeNativePath(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return FolderFailure(root, errno);
    const QStringList parts = place.Relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walked = root;
    // Every part but the last, which is the file's name, is a folder: "d/e/a.jpg" enters d, then
    // e.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = EncodeNativePath(parts[i]);
        walked += QLatin1Char('/') + parts[i];
        // An existing part is accepted; the open that follows uses O_NOFOLLOW, so a link there
        // fails instead of being followed.
        if (make && ::mkdirat(folder.Get(), name.constData(), 0777) != 0 && errno != EEXIST)
            return FolderFailure(walked, errno);
        const int next = ::openat(folder.Get(), name.constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int err = errno;
            struct stat st {};
            // A failed open is reported as a link only when the entry is a symbolic link; any
            // other cause reports the open's saved error.
            if (::fstatat(folder.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode)) {
                return Failure{QCoreApplication::translate(
                                   "marquetta::Batch",
                                   "\"%1\" is a symbolic link: results are not written through "
                                   "links inside the output folder.")
                                   .arg(walked),
                               QString()};
            }
            return FolderFailure(walked, err);
        }
        folder.Reset(next);
    }
    const QByteArray base = EncodeNativePath(place.Base);
    const qsizetype slash = base.lastIndexOf('/');
    // This is the folder part of the base name: with no slash it is ".", with the slash at the
    // start it is "/", and a base in "/out/d" gives "/out/d".
    const QByteArray path = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : base.left(slash);
    return std::make_shared<const HeldFolder>(folder.Release(), path.toStdString());
}

}  // namespace

Result<std::shared_ptr<const HeldFolder>> MakeResultFolders(const ResultPlace& place) {
    return ReachResultFolder(place, true);
}

std::shared_ptr<const HeldFolder> ExistingResultFolder(const ResultPlace& place) {
    Result<std::shared_ptr<const HeldFolder>> folder = ReachResultFolder(place, false);
    // Any failure, a link in the way included, becomes null, since this reports only what stands.
    return folder ? std::move(*folder) : nullptr;
}

}  // namespace marquetta
