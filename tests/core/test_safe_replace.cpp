// SafeReplace: a file is replaced only once its new content is completely on
// disk; on any failure the earlier file stays and no temporary file remains.

#include "core/image/safe_replace.h"
#include "mounts.h"
#include "testutils.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using marquetta::SafeReplace;
using testutils::Mounts;
using testutils::Sandbox;

namespace {

QByteArray pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

// Every entry of a folder, hidden ones included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

unsigned permissionBits(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFFFFFF;
    return st.st_mode & 07777;
}

unsigned currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool writeAllBytes(SafeReplace& replace, const QByteArray& bytes) {
    return replace.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

class TestSafeReplace : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void roundTripNewFile() {
        Sandbox box;
        const QString target = box.path(QStringLiteral("new.bin"));
        const QByteArray bytes = pattern(300000, 3);
        SafeReplace replace(local(target));
        QVERIFY2(replace.open(), replace.error().c_str());
        // In pieces of assorted sizes, including an empty one.
        QVERIFY(replace.write(bytes.constData(), 1));
        QVERIFY(replace.write(bytes.constData() + 1, 0));
        QVERIFY(replace.write(bytes.constData() + 1, 99999));
        QVERIFY(replace.write(bytes.constData() + 100000, 200000));
        // Before the commit the target does not exist; a hidden temporary does.
        QVERIFY(!QFileInfo::exists(target));
        const QStringList during = entries(box.path());
        QCOMPARE(during.size(), 1);
        QVERIFY2(during.first().startsWith(QLatin1String(".new.bin.")), qPrintable(during.first()));
        QVERIFY2(replace.commit(), replace.error().c_str());
        QCOMPARE(testutils::readAll(target), bytes);
        QCOMPARE(permissionBits(target), 0666u & ~currentUmask());
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("new.bin")});
        QCOMPARE(QString::fromStdString(replace.target()), QFileInfo(target).canonicalFilePath());
        QVERIFY(replace.error().empty());
    }

    void emptyContent() {
        Sandbox box;
        const QString target = box.write(QStringLiteral("old.txt"), "something");
        SafeReplace replace(local(target));
        QVERIFY(replace.open());
        QVERIFY(replace.commit());
        QCOMPARE(QFileInfo(target).size(), 0);
        QCOMPARE(entries(box.path()).size(), 1);
    }

    void replaceExistingKeepsPermissions_data() {
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("0640") << 0640u;
        QTest::newRow("0604") << 0604u;
        QTest::newRow("0755") << 0755u;
        QTest::newRow("0600") << 0600u;
    }
    void replaceExistingKeepsPermissions() {
        QFETCH(unsigned, mode);
        Sandbox box;
        const QString target = box.write(QStringLiteral("photo.jpg"), pattern(5000, 1));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode) == 0);
        const QByteArray bytes = pattern(1234, 9);
        SafeReplace replace(local(target));
        QVERIFY2(replace.open(), replace.error().c_str());
        QVERIFY(writeAllBytes(replace, bytes));
        QVERIFY2(replace.commit(), replace.error().c_str());
        QCOMPARE(testutils::readAll(target), bytes);
        QCOMPARE(permissionBits(target), mode);
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("photo.jpg")});
    }

    void symlinkFollowed() {
        Sandbox box;
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("real")));
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("links")));
        const QString real = box.write(QStringLiteral("real/picture.pdf"), "old");
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        // links/a -> links/b (relative), links/b -> ../real/picture.pdf
        const QString a = box.path(QStringLiteral("links/a.pdf"));
        const QString b = box.path(QStringLiteral("links/b.pdf"));
        QVERIFY(::symlink("b.pdf", QFile::encodeName(a).constData()) == 0);
        QVERIFY(::symlink("../real/picture.pdf", QFile::encodeName(b).constData()) == 0);

        SafeReplace replace(local(a));
        QVERIFY2(replace.open(), replace.error().c_str());
        QCOMPARE(QString::fromStdString(replace.target()), QFileInfo(real).canonicalFilePath());
        QVERIFY(writeAllBytes(replace, "new content"));
        QVERIFY2(replace.commit(), replace.error().c_str());

        QCOMPARE(testutils::readAll(real), QByteArray("new content"));
        QVERIFY(QFileInfo(a).isSymLink());
        QVERIFY(QFileInfo(b).isSymLink());
        QCOMPARE(testutils::readAll(a), QByteArray("new content"));
        QCOMPARE(permissionBits(real), 0640u);
        QCOMPARE(entries(box.path(QStringLiteral("real"))),
                 QStringList{QStringLiteral("picture.pdf")});
        QCOMPARE(entries(box.path(QStringLiteral("links"))).size(), 2);
    }

    void danglingSymlinkCreatesItsTarget() {
        Sandbox box;
        const QString link = box.path(QStringLiteral("link.pdf"));
        QVERIFY(::symlink("made.pdf", QFile::encodeName(link).constData()) == 0);
        SafeReplace replace(local(link));
        QVERIFY2(replace.open(), replace.error().c_str());
        QVERIFY(writeAllBytes(replace, "x"));
        QVERIFY(replace.commit());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(testutils::readAll(box.path(QStringLiteral("made.pdf"))), QByteArray("x"));
    }

    void symlinkLoopIsAnError() {
        Sandbox box;
        const QString a = box.path(QStringLiteral("a"));
        const QString b = box.path(QStringLiteral("b"));
        QVERIFY(::symlink("b", QFile::encodeName(a).constData()) == 0);
        QVERIFY(::symlink("a", QFile::encodeName(b).constData()) == 0);
        SafeReplace replace(local(a));
        QVERIFY(!replace.open());
        QCOMPARE(QString::fromStdString(replace.error()),
                 QStringLiteral("Too many levels of symbolic links"));
        QCOMPARE(entries(box.path()).size(), 2);
    }

    void targetIsFolder() {
        Sandbox box;
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("folder.pdf")));
        for (const QString& name : {QStringLiteral("folder.pdf"), QStringLiteral("folder.pdf/")}) {
            SafeReplace replace(local(box.path(name)));
            QVERIFY(!replace.open());
            QCOMPARE(QString::fromStdString(replace.error()), QStringLiteral("Is a directory"));
            QVERIFY(!replace.write("x", 1));
            QVERIFY(!replace.commit());
        }
        QVERIFY(QFileInfo(box.path(QStringLiteral("folder.pdf"))).isDir());
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("folder.pdf")});
        QVERIFY(entries(box.path(QStringLiteral("folder.pdf"))).isEmpty());
    }

    void targetIsNotRegular() {
        Sandbox box;
        const QString fifo = box.path(QStringLiteral("pipe.pdf"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        SafeReplace replace(local(fifo));
        QVERIFY(!replace.open());
        QCOMPARE(QString::fromStdString(replace.error()), QStringLiteral("Not a regular file"));
        SafeReplace device("/dev/null");
        QVERIFY(!device.open());
        QCOMPARE(QString::fromStdString(device.error()), QStringLiteral("Not a regular file"));
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("pipe.pdf")});
    }

    void emptyName() {
        SafeReplace replace("");
        QVERIFY(!replace.open());
        QVERIFY(!replace.error().empty());
    }

    void missingFolder() {
        Sandbox box;
        SafeReplace replace(local(box.path(QStringLiteral("missing/out.pdf"))));
        QVERIFY(!replace.open());
        QCOMPARE(QString::fromStdString(replace.error()),
                 QStringLiteral("No such file or directory"));
        QVERIFY(entries(box.path()).isEmpty());
    }

    void cancelLeavesOldFileAndNoTemporary() {
        Sandbox box;
        const QByteArray old = pattern(4096, 5);
        const QString target = box.write(QStringLiteral("keep.bmp"), old);
        SafeReplace replace(local(target));
        QVERIFY(replace.open());
        QVERIFY(writeAllBytes(replace, pattern(10000, 6)));
        QCOMPARE(entries(box.path()).size(), 2);
        replace.cancel();
        QCOMPARE(testutils::readAll(target), old);
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("keep.bmp")});
        QVERIFY(!replace.write("x", 1));
        QVERIFY(!replace.commit());
        replace.cancel();  // twice is harmless
        QCOMPARE(testutils::readAll(target), old);
    }

    void destructorWithoutCommit() {
        Sandbox box;
        const QByteArray old = pattern(4096, 5);
        const QString target = box.write(QStringLiteral("keep.png"), old);
        {
            SafeReplace replace(local(target));
            QVERIFY(replace.open());
            QVERIFY(writeAllBytes(replace, pattern(10000, 6)));
        }
        QCOMPARE(testutils::readAll(target), old);
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("keep.png")});
        {
            SafeReplace replace(local(box.path(QStringLiteral("never.png"))));
            QVERIFY(replace.open());
        }
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("keep.png")});
    }

    void fullDiskKeepsEarlierFile() {
        Sandbox box;
        Mounts mounts;
        const QString disk = box.path(QStringLiteral("disk"));
        if (!mounts.tmpfs(disk, QStringLiteral("64k")))
            QSKIP(qPrintable(QStringLiteral("a small tmpfs is needed to fill a disk: ") +
                             mounts.error()));
        const QByteArray old = pattern(8192, 2);
        const QString target = QDir(disk).filePath(QStringLiteral("photo.jpg"));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }

        // One large write, as the measured pitfall had it.
        {
            SafeReplace replace(local(target));
            QVERIFY2(replace.open(), replace.error().c_str());
            const QByteArray big = pattern(256 * 1024, 4);
            QVERIFY(!writeAllBytes(replace, big));
            QCOMPARE(QString::fromStdString(replace.error()),
                     QStringLiteral("No space left on device"));
            QVERIFY(!replace.commit());
            QCOMPARE(QString::fromStdString(replace.error()),
                     QStringLiteral("No space left on device"));
            QCOMPARE(entries(disk), QStringList{QStringLiteral("photo.jpg")});
        }
        QCOMPARE(testutils::readAll(target), old);

        // Many small writes that cross the limit.
        {
            SafeReplace replace(local(target));
            QVERIFY(replace.open());
            const QByteArray piece = pattern(1000, 8);
            bool failed = false;
            for (int i = 0; i < 200 && !failed; ++i) failed = !writeAllBytes(replace, piece);
            QVERIFY(failed);
            QVERIFY(!replace.commit());
        }
        QCOMPARE(testutils::readAll(target), old);
        QCOMPARE(entries(disk), QStringList{QStringLiteral("photo.jpg")});

        // What fits still replaces.
        SafeReplace replace(local(target));
        QVERIFY(replace.open());
        QVERIFY(writeAllBytes(replace, pattern(20000, 1)));
        QVERIFY2(replace.commit(), replace.error().c_str());
        QCOMPARE(testutils::readAll(target), pattern(20000, 1));
        QCOMPARE(entries(disk), QStringList{QStringLiteral("photo.jpg")});
    }

    // A read-only folder (a read-only bind mount; root ignores chmod) holding a
    // writable file (that file bind-mounted read-write over itself).
    void readOnlyFolder_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("in place allowed") << true;
        QTest::newRow("in place refused") << false;
    }
    void readOnlyFolder() {
        QFETCH(bool, allowed);
        Sandbox box;
        Mounts mounts;
        const QString source = box.path(QStringLiteral("source"));
        const QString shown = box.path(QStringLiteral("shown"));
        QVERIFY(QDir().mkpath(source));
        const QByteArray old = pattern(3000, 7);
        QVERIFY(!box.write(QStringLiteral("source/photo.jpg"), old).isEmpty());
        QVERIFY(!box.write(QStringLiteral("source/locked.jpg"), old).isEmpty());
        QVERIFY(::chmod(QFile::encodeName(box.path(QStringLiteral("source/photo.jpg"))).constData(),
                        0604) == 0);
        const QString target = QDir(shown).filePath(QStringLiteral("photo.jpg"));
        if (!mounts.bind(source, shown, true) ||
            !mounts.bind(box.path(QStringLiteral("source/photo.jpg")), target, false))
            QSKIP(qPrintable(QStringLiteral("bind mounts are needed for a read-only folder: ") +
                             mounts.error()));

        const QByteArray bytes = pattern(5000, 3);
        SafeReplace replace(
            local(target), allowed ? SafeReplace::InPlace::Allowed : SafeReplace::InPlace::Refused);
        if (!allowed) {
            QVERIFY(!replace.open());
            QCOMPARE(QString::fromStdString(replace.error()),
                     QStringLiteral("Read-only file system"));
            QCOMPARE(testutils::readAll(target), old);
            return;
        }
        QVERIFY2(replace.open(), replace.error().c_str());
        QVERIFY(replace.isInPlace());
        QVERIFY(replace.write(bytes.constData(), 100));
        QVERIFY(
            replace.write(bytes.constData() + 100, static_cast<std::size_t>(bytes.size() - 100)));
        QCOMPARE(testutils::readAll(target), old);  // nothing happens before the commit
        QVERIFY2(replace.commit(), replace.error().c_str());
        QCOMPARE(testutils::readAll(target), bytes);
        QCOMPARE(permissionBits(target), 0604u);
        QCOMPARE(entries(source),
                 (QStringList{QStringLiteral("locked.jpg"), QStringLiteral("photo.jpg")}));

        // Shorter content cuts the file to its new size.
        {
            SafeReplace shorter(local(target));
            QVERIFY(shorter.open());
            QVERIFY(shorter.write("abc", 3));
            QVERIFY(shorter.commit());
            QCOMPARE(testutils::readAll(target), QByteArray("abc"));
        }
        // Cancelling a buffered replacement leaves the file alone.
        {
            SafeReplace cancelled(local(target));
            QVERIFY(cancelled.open());
            QVERIFY(cancelled.write("zzzz", 4));
        }
        QCOMPARE(testutils::readAll(target), QByteArray("abc"));

        // A file that is itself read-only in that folder cannot be replaced.
        SafeReplace locked(local(QDir(shown).filePath(QStringLiteral("locked.jpg"))));
        QVERIFY(!locked.open());
        QCOMPARE(QString::fromStdString(locked.error()), QStringLiteral("Read-only file system"));
        // Nor can a new file be made there.
        SafeReplace fresh(local(QDir(shown).filePath(QStringLiteral("new.jpg"))));
        QVERIFY(!fresh.open());
        QCOMPARE(QString::fromStdString(fresh.error()), QStringLiteral("Read-only file system"));
    }

    // In place on a full disk: the space is reserved before the old bytes are
    // touched, so the earlier file stays whole.
    void readOnlyFolderFullDisk() {
        Sandbox box;
        Mounts mounts;
        const QString disk = box.path(QStringLiteral("disk"));
        const QString shown = box.path(QStringLiteral("shown"));
        if (!mounts.tmpfs(disk, QStringLiteral("64k")))
            QSKIP(qPrintable(QStringLiteral("a small tmpfs is needed to fill a disk: ") +
                             mounts.error()));
        const QByteArray old = pattern(8192, 2);
        const QString source = QDir(disk).filePath(QStringLiteral("photo.jpg"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        const QString target = QDir(shown).filePath(QStringLiteral("photo.jpg"));
        if (!mounts.bind(disk, shown, true) || !mounts.bind(source, target, false))
            QSKIP(qPrintable(QStringLiteral("bind mounts are needed for a read-only folder: ") +
                             mounts.error()));

        SafeReplace replace(local(target));
        QVERIFY2(replace.open(), replace.error().c_str());
        QVERIFY(replace.isInPlace());
        QVERIFY(writeAllBytes(replace, pattern(256 * 1024, 4)));
        QVERIFY(!replace.commit());
        QCOMPARE(QString::fromStdString(replace.error()),
                 QStringLiteral("No space left on device"));
        QCOMPARE(testutils::readAll(target), old);
        QCOMPARE(entries(disk), QStringList{QStringLiteral("photo.jpg")});
    }
};

QTEST_GUILESS_MAIN(TestSafeReplace)
#include "test_safe_replace.moc"
