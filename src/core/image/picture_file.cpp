/*
 * Opens picture files as read-only descriptors and supplies the failure messages the decoders
 * share. PictureFile::open accepts only regular files. It returns a move-only handle that owns the
 * descriptor and records the path and the size seen at open. Reads use pread at explicit offsets,
 * so callers that share the descriptor never depend on its position. readWhole loads a file into a
 * single buffer under a size cap, and fitsPictureLimit checks dimensions against kMaxPicturePixels
 * without overflowing.
 */
#include "core/image/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "core/errors.h"
#include "core/image/picture_limits.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// Failures default to the Picture kind; the errno overload below derives the kind from the error
// instead.
Failure cannotOpen(const QString& path, const QString& cause,
                   FailureKind kind = FailureKind::Picture) {
    return {QCoreApplication::translate("marquetta::Pictures", "Cannot open %1: %2")
                .arg(quotedPath(path), cause),
            QString(), kind};
}

Failure cannotOpen(const QString& path, int err) {
    return cannotOpen(path, causeFromErrno(err), FailureKindOfErrno(err));
}

}  // namespace

QString quotedPath(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// The common errors get short translated texts; any other error falls back to the system text.
QString causeFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return QCoreApplication::translate("marquetta::Pictures", "no such file");
        case EACCES:
        case EPERM:
            return QCoreApplication::translate("marquetta::Pictures", "permission denied");
        case ENOTDIR:
            return QCoreApplication::translate("marquetta::Pictures",
                                               "a folder in the path is not a folder");
        case EISDIR:
            return QCoreApplication::translate("marquetta::Pictures", "it is a folder");
        default:
            break;
    }
    QString text = QString::fromLocal8Bit(std::strerror(err));
    // Lowers only a capital followed by a lower-case letter: "Bad file descriptor" becomes "bad
    // file descriptor", while "I/O error" stays as it is because '/' is not lower-case.
    if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
    return text;
}

Failure pictureDamaged(const QString& path, const QString& cause) {
    return {QCoreApplication::translate("marquetta::Pictures", "%1 is damaged: %2")
                .arg(quotedPath(path), cause),
            QString()};
}

Result<QByteArray> readWhole(const PictureFile& file, qint64 limit) {
    // Compares the size recorded at open, inclusively: with a limit of 100, a 100-byte file is
    // already refused.
    if (file.size() >= limit)
        return pictureDamaged(file.path(), QStringLiteral("too large a file"));
    QByteArray bytes;
    // QByteArray reports a failed allocation by throwing; this is the one
    // place a whole file is allocated.
    try {
        bytes.resize(file.size());
    } catch (const std::bad_alloc&) {
        // The dimensions are unknown here, so zeros are reported.
        return pictureNoMemory(file.path(), 0, 0);
    }
    const Result<qint64> got = file.readAtChecked(0, bytes.data(), bytes.size());
    if (!got) return got.Problem();
    // A file that shrank since open comes back short and is reported as damaged; one that grew is
    // read only up to its recorded size.
    if (*got != bytes.size())
        return pictureDamaged(file.path(), QStringLiteral("the file ended early"));
    return bytes;
}

Failure pictureTooLarge(const QString& path, qint64 width, qint64 height) {
    return {QCoreApplication::translate("marquetta::Pictures",
                                        "%1 is too large (%2 × %3 pixels; at most %4 megapixels)")
                .arg(quotedPath(path))
                .arg(width)
                .arg(height)
                .arg(kMaxPicturePixels / 1'000'000),
            QString()};
}

Failure pictureNoMemory(const QString& path, qint64 width, qint64 height) {
    return {QCoreApplication::translate("marquetta::Pictures",
                                        "Cannot open %1: not enough memory for %2 × %3 pixels")
                .arg(quotedPath(path))
                .arg(width)
                .arg(height),
            QString(), FailureKind::Transient};
}

Failure pictureCannotRead(const QString& path, int err) {
    return {QCoreApplication::translate("marquetta::Pictures", "Cannot read %1: %2")
                .arg(quotedPath(path), causeFromErrno(err)),
            QString(), FailureKindOfErrno(err)};
}

// Dividing instead of multiplying avoids overflow. For 40000 × 6000, 250,000,000 / 40000 = 6250
// and 6000 fits; a height of 6300 would not. The width > 0 test guards the division.
bool fitsPictureLimit(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= kMaxPicturePixels &&
           height <= kMaxPicturePixels / width;
}

Result<PictureFile> PictureFile::open(const QString& path) {
    const QByteArray name = EncodeNativePath(path);
    // An empty encoded name is refused without calling open.
    if (name.isEmpty())
        return cannotOpen(path, QCoreApplication::translate("marquetta::Pictures", "no file name"));
    // O_NONBLOCK makes opening a named pipe return at once; fstat then refuses it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return cannotOpen(path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // errno is saved first because close may overwrite it.
        const int err = errno;
        ::close(fd);
        return cannotOpen(path, err);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return cannotOpen(
            path,
            S_ISDIR(info.st_mode)
                ? QCoreApplication::translate("marquetta::Pictures", "it is a folder")
                : QCoreApplication::translate("marquetta::Pictures", "it is not a regular file"));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Clears O_NONBLOCK so that later reads behave normally; if fcntl fails, the flag is left as
    // it was.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return PictureFile(path, fd, info.st_size);
}

PictureFile::PictureFile(const QString& path, int fd, qint64 size)
    : path_(path), fd_(fd), size_(size) {}

PictureFile::PictureFile(PictureFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

PictureFile::~PictureFile() {
    if (fd_ >= 0) ::close(fd_);
}

qint64 PictureFile::readAt(qint64 offset, void* data, qint64 size) const {
    auto* out = static_cast<char*>(data);
    qint64 done = 0;
    while (done < size) {
        // Loops until `size` bytes are read, retrying on EINTR; a zero return at the end of the
        // file stops early with a short count.
        const ssize_t n = ::pread(fd_, out + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

Result<qint64> PictureFile::readAtChecked(qint64 offset, void* data, qint64 size) const {
    const qint64 n = readAt(offset, data, size);
    // errno still holds readAt's error, since nothing runs between the two calls.
    if (n < 0) return pictureCannotRead(path_, errno);
    return n;
}

}  // namespace marquetta
