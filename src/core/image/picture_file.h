#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

#include "core/result.h"

namespace marquetta {

// A picture file open for reading. Only regular files are accepted: open()
// opens without blocking (a named pipe would wait for a writer forever) and
// refuses folders, pipes and devices.
class PictureFile {
  public:
    // The open file, or the failure naming it and the cause.
    static Result<PictureFile> open(const QString& path);
    ~PictureFile();

    PictureFile(PictureFile&& other) noexcept;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    PictureFile& operator=(PictureFile&&) = delete;

    const QString& path() const { return path_; }
    qint64 size() const { return size_; }
    int descriptor() const { return fd_; }

    // Reads up to `size` bytes at `offset`; fewer only at the end of the file.
    // Returns the count, or -1 with errno set.
    qint64 readAt(qint64 offset, void* data, qint64 size) const;
    // Like readAt, but a read error comes back as the failure naming the file.
    Result<qint64> readAtChecked(qint64 offset, void* data, qint64 size) const;

  private:
    PictureFile(const QString& path, int fd, qint64 size);

    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
};

// Messages shared by the decoders. `path` is shown as given, in quotes.
QString quotedPath(const QString& path);
Failure pictureDamaged(const QString& path, const QString& cause);
Failure pictureTooLarge(const QString& path, qint64 width, qint64 height);
Failure pictureNoMemory(const QString& path, qint64 width, qint64 height);
// "Cannot read": an I/O error is transient, see FailureKindOfErrno.
Failure pictureCannotRead(const QString& path, int err);
// A system error text ("No such file or directory") as the tail of a message.
QString causeFromErrno(int err);

// The whole of `file` in memory, for a decoder that takes a buffer: a file
// of `limit` bytes or more, or one that ends before its size, is damaged.
Result<QByteArray> readWhole(const PictureFile& file, qint64 limit);

// True when width × height is within kMaxPicturePixels (both positive).
bool fitsPictureLimit(qint64 width, qint64 height);

}  // namespace marquetta
