#include "core/image/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/image/picture_limits.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

[[noreturn]] void throwCannotOpen(const QString& path, const QString& cause,
                                  FailureKind kind = FailureKind::Picture) {
    throw UserError(QCoreApplication::translate("marquetta::Pictures", "Cannot open %1: %2")
                        .arg(quotedPath(path), cause),
                    QString(), kind);
}

[[noreturn]] void throwCannotOpen(const QString& path, int err) {
    throwCannotOpen(path, causeFromErrno(err), FailureKindOfErrno(err));
}

}  // namespace

QString quotedPath(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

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
    if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
    return text;
}

void throwDamaged(const QString& path, const QString& cause) {
    throw UserError(QCoreApplication::translate("marquetta::Pictures", "%1 is damaged: %2")
                        .arg(quotedPath(path), cause));
}

QByteArray readWholeOrThrow(const PictureFile& file, qint64 limit) {
    if (file.size() >= limit) throwDamaged(file.path(), QStringLiteral("too large a file"));
    QByteArray bytes;
    try {
        bytes.resize(file.size());
    } catch (const std::bad_alloc&) {
        throwNoMemory(file.path(), 0, 0);
    }
    if (file.readAtOrThrow(0, bytes.data(), bytes.size()) != bytes.size())
        throwDamaged(file.path(), QStringLiteral("the file ended early"));
    return bytes;
}

void throwTooLarge(const QString& path, qint64 width, qint64 height) {
    throw UserError(
        QCoreApplication::translate("marquetta::Pictures",
                                    "%1 is too large (%2 × %3 pixels; at most %4 megapixels)")
            .arg(quotedPath(path))
            .arg(width)
            .arg(height)
            .arg(kMaxPicturePixels / 1'000'000));
}

void throwNoMemory(const QString& path, qint64 width, qint64 height) {
    throw UserError(
        QCoreApplication::translate("marquetta::Pictures",
                                    "Cannot open %1: not enough memory for %2 × %3 pixels")
            .arg(quotedPath(path))
            .arg(width)
            .arg(height),
        QString(), FailureKind::Transient);
}

void throwCannotRead(const QString& path, int err) {
    throw UserError(QCoreApplication::translate("marquetta::Pictures", "Cannot read %1: %2")
                        .arg(quotedPath(path), causeFromErrno(err)),
                    QString(), FailureKindOfErrno(err));
}

bool fitsPictureLimit(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= kMaxPicturePixels &&
           height <= kMaxPicturePixels / width;
}

PictureFile::PictureFile(const QString& path) : path_(path) {
    const QByteArray name = EncodeNativePath(path);
    if (name.isEmpty())
        throwCannotOpen(path, QCoreApplication::translate("marquetta::Pictures", "no file name"));
    // O_NONBLOCK makes opening a named pipe return at once; fstat then refuses it.
    fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throwCannotOpen(path, errno);
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int err = errno;
        ::close(fd_);
        throwCannotOpen(path, err);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        throwCannotOpen(
            path,
            S_ISDIR(info.st_mode)
                ? QCoreApplication::translate("marquetta::Pictures", "it is a folder")
                : QCoreApplication::translate("marquetta::Pictures", "it is not a regular file"));
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = info.st_size;
}

PictureFile::~PictureFile() {
    if (fd_ >= 0) ::close(fd_);
}

qint64 PictureFile::readAt(qint64 offset, void* data, qint64 size) const {
    auto* out = static_cast<char*>(data);
    qint64 done = 0;
    while (done < size) {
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

qint64 PictureFile::readAtOrThrow(qint64 offset, void* data, qint64 size) const {
    const qint64 n = readAt(offset, data, size);
    if (n < 0) throwCannotRead(path_, errno);
    return n;
}

}  // namespace marquetta
