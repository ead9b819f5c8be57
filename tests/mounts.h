#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testutils {

// File systems that one test mounts to meet conditions a plain folder cannot
// give: a small tmpfs to fill a disk, bind mounts for a read-only folder (root
// ignores permission bits). Mounting needs root; when it fails, error() says
// why, for the test's QSKIP. Everything is unmounted, last first, when the
// object goes, so declare it after the sandbox whose folders it covers.
class Mounts {
  public:
    Mounts() = default;
    Mounts(const Mounts&) = delete;
    Mounts& operator=(const Mounts&) = delete;
    ~Mounts() {
        for (auto it = points_.crbegin(); it != points_.crend(); ++it) {
            // A point still busy is detached lazily rather than left to later tests.
            if (QProcess::execute(QStringLiteral("umount"), {*it}) != 0)
                QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), *it});
        }
    }

    // Runs `mount args...`. A non-empty `point` is remembered for unmounting;
    // a remount passes none, its point being remembered already.
    bool mount(const QStringList& args, const QString& point = QString()) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("mount"), args);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            // mount explains itself; without a word from it, it did not start or end.
            const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
            error_ = QStringLiteral("cannot run mount %1: %2")
                         .arg(args.join(QLatin1Char(' ')),
                              said.isEmpty() ? process.errorString() : said);
            return false;
        }
        if (!point.isEmpty() && !points_.contains(point)) points_.append(point);
        return true;
    }

    // A tmpfs of `size` ("64k") on the folder `point`, made when missing.
    bool tmpfs(const QString& point, const QString& size) {
        return makeFolder(point) &&
               mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), point},
                     point);
    }

    // `source` shown at `point`. A folder's point is made when missing; a
    // file's must exist. Read-only takes a remount, as a bind mount inherits
    // the flags of its source at first.
    bool bind(const QString& source, const QString& point, bool readOnly) {
        if (QFileInfo(source).isDir() && !makeFolder(point)) return false;
        if (!mount({QStringLiteral("--bind"), source, point}, point)) return false;
        return !readOnly || mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), point});
    }

    // Why the last mount failed.
    const QString& error() const { return error_; }

  private:
    bool makeFolder(const QString& path) {
        if (QDir().mkpath(path)) return true;
        error_ = QStringLiteral("cannot make the folder %1").arg(path);
        return false;
    }

    QStringList points_;
    QString error_;
};

}  // namespace testutils
