// SafeReplace: a file is replaced only once its new content is completely on
// disk; on any failure the earlier file stays and no temporary file remains.

#include "core/image/safe_replace.h"
#include "core/image/temporary_files.h"
#include "core/image/unnamed_file.h"
#include "mounts.h"
#include "testutils.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>

using marquetta::SafeReplace;
using testutils::Mounts;
using testutils::Sandbox;

namespace {

// Fills size bytes from seed, so equal arguments give equal content and different seeds differ;
// with seed 3, byte 0 is 3 and byte 1 is 10. Bytes i and i+256 always differ by 1 or 2 modulo 256,
// because of the i/251 term, so the run never repeats every 256 bytes.
QByteArray pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

// Every entry of a folder, hidden ones included.
QStringList entries(const QString& folder) {
    // Sorted by name, so tests can compare against exact lists. Hidden and system entries are
    // included so a leftover temporary cannot hide. A missing folder yields an empty list.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Follows symlinks, so a link reports its target's mode.
unsigned permissionBits(const QString& path) {
    struct stat st {};
    // A failed stat returns a value that no masked mode (at most 07777) can equal, so the
    // comparison fails instead of passing by accident.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFFFFFF;
    return st.st_mode & 07777;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once. New files are
// expected to get 0666 & ~mask, e.g. 0644 under umask 022.
unsigned currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool writeAllBytes(SafeReplace& replace, const QByteArray& bytes) {
    // Hands the whole array to SafeReplace in a single write call.
    return replace.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string local(const QString& path) {
    // Converts to the file-system encoding as a std::string, the form SafeReplace takes and
    // reports paths in.
    return QFile::encodeName(path).toStdString();
}

// Runs `work` in a child process; its exit status, or minus the signal that
// ended it. The child ends with _exit: nothing of this process is torn down.
template <typename Work>
int inChild(Work work) {
    const pid_t pid = ::fork();
    // The child returns work's result through _exit, so only its low 8 bits reach the parent. Qt
    // objects, Sandbox folders and atexit handlers inherited from the parent are not run down a
    // second time.
    if (pid == 0) ::_exit(work());
    int status = 0;
    // Retries only when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    // A normal exit gives its code. A signal gives its negative, so SIGKILL comes back as -SIGKILL
    // and can never clash with an exit code of 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

#if defined(__x86_64__)
// The architecture value that seccomp reports in seccomp_data.arch for this build.
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
// On other architectures 0 makes refuseUnnamedFiles give up without installing a filter.
constexpr std::uint32_t kAuditArch = 0;
#endif

// Makes this process's file systems refuse unnamed files, as vfat or an old
// NFS do: openat with O_TMPFILE fails with EOPNOTSUPP from now on. For a child.
bool refuseUnnamedFiles() {
    // Without a known architecture value, the filter could not check the arch field.
    if (kAuditArch == 0) return false;
    // O_TMPFILE includes the O_DIRECTORY bit. Masking it out leaves only the bits unique to
    // O_TMPFILE, so ordinary O_DIRECTORY opens still pass.
    constexpr std::uint32_t tmpfileBit = O_TMPFILE & ~O_DIRECTORY;
    // Trace: load arch; if it matches, skip one step, else allow. Load the syscall number; if it
    // is not openat, jump 3 steps to the final allow. Load the flags argument; if any tmpfile bit
    // is set, return EOPNOTSUPP, else skip to allow. No other syscall is touched.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, tmpfileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The instruction count comes from the array itself, so it stays right if the filter changes.
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // An unprivileged process can only install a filter after setting no-new-privs. Neither the
    // flag nor the filter can be undone, and both pass to later forks, so only a child may call
    // this.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Whether a child can refuse unnamed files here (seccomp may be unavailable).
bool canRefuseUnnamedFiles() {
    // Checks in a throwaway child, so the test process itself is never filtered. Exit code 1 means
    // no filter could be installed. Code 2 means an O_TMPFILE open was not refused with
    // EOPNOTSUPP. Only 0 proves the filter works.
    return inChild([] {
               if (!refuseUnnamedFiles()) return 1;
               const int fd = ::open("/tmp", O_TMPFILE | O_WRONLY, 0600);
               return fd == -1 && errno == EOPNOTSUPP ? 0 : 2;
           }) == 0;
}

std::string nativeBytes(const QByteArray& bytes) {
    // Copies the encoded bytes into the std::string form that IsTemporaryFileName takes.
    return bytes.toStdString();
}

}  // namespace

// Each private slot is one QTest case; a slot with a _data twin runs once per row. Failures
// reported by children come back as exit codes, because QVERIFY cannot run inside a forked child.
class TestSafeReplace : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Writes 1 + 0 + 99999 + 200000 = 300000 bytes at offsets 0, 1, 1 and 100000, so the pieces
    // must join without gaps or overlap.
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
        // Before the commit nothing shows in the folder: the file has no name yet.
        QVERIFY(!QFileInfo::exists(target));
        // Hidden entries count too, so even a dot-named temporary would fail this check.
        QVERIFY(entries(box.path()).isEmpty());
        QVERIFY2(replace.commit(), replace.error().c_str());
        QCOMPARE(testutils::readAll(target), bytes);
        // A brand-new file gets the default mode for creation under the current umask.
        QCOMPARE(permissionBits(target), 0666u & ~currentUmask());
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("new.bin")});
        // After commit, target() is the canonical path, not the spelling that was passed in.
        QCOMPARE(QString::fromStdString(replace.target()), QFileInfo(target).canonicalFilePath());
        // A successful commit leaves no stale error text.
        QVERIFY(replace.error().empty());
    }

    // Opening and committing without writing truncates the existing file to zero bytes, and leaves
    // only the one entry.
    void emptyContent() {
        Sandbox box;
        const QString target = box.write(QStringLiteral("old.txt"), "something");
        SafeReplace replace(local(target));
        QVERIFY(replace.open());
        QVERIFY(replace.commit());
        QCOMPARE(QFileInfo(target).size(), 0);
        QCOMPARE(entries(box.path()).size(), 1);
    }

    // Modes that a umask-based default would not give, such as 0604 and 0755, show that the old
    // bits are copied.
    void replaceExistingKeepsPermissions_data() {
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("0640") << 0640u;
        QTest::newRow("0604") << 0604u;
        QTest::newRow("0755") << 0755u;
        QTest::newRow("0600") << 0600u;
    }
    // The replacement takes the replaced file's mode, not the 0666 & ~umask given to new files.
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

    // The name goes through two links, the first relative to its own folder. open resolves it to
    // the real file, and the commit writes there, leaving both links as links and no stray entry
    // in either folder.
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
        // target() is already resolved after open, before any write.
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

    // With default link handling, a link whose target is missing creates that target beside it,
    // and the link stays.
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

    // The links point at each other, so resolving fails. The message matches the C library's text
    // for ELOOP, and nothing new appears.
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

    // The trailing-slash spelling must fail the same way. After a failed open, write and commit
    // also fail, and the folder stays empty.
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

    // Both a FIFO and a character device are refused by open, before any byte is written.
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

    // Only requires some error text; its wording is not fixed here.
    void emptyName() {
        SafeReplace replace("");
        QVERIFY(!replace.open());
        QVERIFY(!replace.error().empty());
    }

    // The missing parent folder is not created.
    void missingFolder() {
        Sandbox box;
        SafeReplace replace(local(box.path(QStringLiteral("missing/out.pdf"))));
        QVERIFY(!replace.open());
        QCOMPARE(QString::fromStdString(replace.error()),
                 QStringLiteral("No such file or directory"));
        QVERIFY(entries(box.path()).isEmpty());
    }

    // Mid-write the folder still holds only the old file. After cancel, the object is spent: write
    // and commit fail, and a second cancel changes nothing.
    void cancelLeavesOldFileAndNoTemporary() {
        Sandbox box;
        const QByteArray old = pattern(4096, 5);
        const QString target = box.write(QStringLiteral("keep.bmp"), old);
        SafeReplace replace(local(target));
        QVERIFY(replace.open());
        QVERIFY(writeAllBytes(replace, pattern(10000, 6)));
        QCOMPARE(entries(box.path()).size(), 1);
        replace.cancel();
        QCOMPARE(testutils::readAll(target), old);
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("keep.bmp")});
        QVERIFY(!replace.write("x", 1));
        QVERIFY(!replace.commit());
        replace.cancel();  // twice is harmless
        QCOMPARE(testutils::readAll(target), old);
    }

    // Leaving scope without commit acts as a cancel, whether a file is being replaced or a new one
    // was opened.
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
        // never.png was opened but never committed, so it must not exist.
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("keep.png")});
    }

    // The disk is 64 KiB holding an 8192-byte file. The skip carries the Mounts error text, since
    // mounting usually needs privileges.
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
            // 256 KiB cannot fit in 64 KiB, so the write itself reports ENOSPC.
            QVERIFY(!writeAllBytes(replace, big));
            QCOMPARE(QString::fromStdString(replace.error()),
                     QStringLiteral("No space left on device"));
            // Commit keeps refusing and keeps the first error rather than replacing it.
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
            // 200 pieces of 1000 bytes would be 200000 bytes, so some write must fail. The loop
            // stops at the first failure.
            for (int i = 0; i < 200 && !failed; ++i) failed = !writeAllBytes(replace, piece);
            QVERIFY(failed);
            QVERIFY(!replace.commit());
        }
        QCOMPARE(testutils::readAll(target), old);
        QCOMPARE(entries(disk), QStringList{QStringLiteral("photo.jpg")});

        // What fits still replaces.
        SafeReplace replace(local(target));
        QVERIFY(replace.open());
        // 20000 new bytes plus the 8192 old bytes, which stay until commit, total 28192 and fit in
        // 64 KiB.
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
    // Here a new name cannot be made in the folder, but the one file can be rewritten. The row
    // decides whether SafeReplace may then write in place or must fail.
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
        // The folder is a read-only view of source. Only photo.jpg is mounted writable over its
        // own name; locked.jpg stays read-only.
        if (!mounts.bind(source, shown, true) ||
            !mounts.bind(box.path(QStringLiteral("source/photo.jpg")), target, false))
            QSKIP(qPrintable(QStringLiteral("bind mounts are needed for a read-only folder: ") +
                             mounts.error()));

        const QByteArray bytes = pattern(5000, 3);
        SafeReplace replace(
            local(target), allowed ? SafeReplace::InPlace::Allowed : SafeReplace::InPlace::Refused);
        if (!allowed) {
            // When in place is refused, open fails at once with EROFS and the file keeps its old
            // content.
            QVERIFY(!replace.open());
            QCOMPARE(QString::fromStdString(replace.error()),
                     QStringLiteral("Read-only file system"));
            QCOMPARE(testutils::readAll(target), old);
            return;
        }
        QVERIFY2(replace.open(), replace.error().c_str());
        // The folder refused a new entry, so the object switched to writing over the existing
        // file.
        QVERIFY(replace.isInPlace());
        QVERIFY(replace.write(bytes.constData(), 100));
        QVERIFY(
            replace.write(bytes.constData() + 100, static_cast<std::size_t>(bytes.size() - 100)));
        QCOMPARE(testutils::readAll(target), old);  // nothing happens before the commit
        QVERIFY2(replace.commit(), replace.error().c_str());
        QCOMPARE(testutils::readAll(target), bytes);
        // In-place writing keeps the same file, so its 0604 mode stays without being copied. The
        // source listing shows no temporary.
        QCOMPARE(permissionBits(target), 0604u);
        QCOMPARE(entries(source),
                 (QStringList{QStringLiteral("locked.jpg"), QStringLiteral("photo.jpg")}));

        // Shorter content cuts the file to its new size.
        {
            // The one-argument constructor also succeeds here, so in place is allowed by default.
            // 3 bytes over 5000 must leave exactly 3.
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
        // The buffered bytes are dropped when the object goes out of scope, and the file is never
        // touched.
        QCOMPARE(testutils::readAll(target), QByteArray("abc"));

        // A file that is itself read-only in that folder cannot be replaced.
        SafeReplace locked(local(QDir(shown).filePath(QStringLiteral("locked.jpg"))));
        // locked.jpg is read-only itself, so in place cannot help either.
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
        // disk is shown read-only, with photo.jpg mounted writable over its own name, as in
        // readOnlyFolder.
        if (!mounts.bind(disk, shown, true) || !mounts.bind(source, target, false))
            QSKIP(qPrintable(QStringLiteral("bind mounts are needed for a read-only folder: ") +
                             mounts.error()));

        SafeReplace replace(local(target));
        QVERIFY2(replace.open(), replace.error().c_str());
        QVERIFY(replace.isInPlace());
        QVERIFY(writeAllBytes(replace, pattern(256 * 1024, 4)));
        // The space shortage surfaces only here, not in write.
        QVERIFY(!replace.commit());
        QCOMPARE(QString::fromStdString(replace.error()),
                 QStringLiteral("No space left on device"));
        QCOMPARE(testutils::readAll(target), old);
        QCOMPARE(entries(disk), QStringList{QStringLiteral("photo.jpg")});
    }

    // A link at the name is replaced itself, never written through, when the
    // rule says so or when the name is not the source of the result.
    void linkAtResultNameReplacedItself_data() {
        QTest::addColumn<bool>("bySource");
        QTest::newRow("explicit rule") << false;
        QTest::newRow("result of another source") << true;
    }
    void linkAtResultNameReplacedItself() {
        QFETCH(bool, bySource);
        Sandbox box;
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("elsewhere")));
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("photos")));
        const QString victim = box.write(QStringLiteral("elsewhere/file"), "precious");
        const QString source = box.write(QStringLiteral("photos/a.jpg"), "photo");
        // The link points outside the photos folder; writing through it would overwrite the
        // victim.
        const QString link = box.path(QStringLiteral("photos/a_wtm.png"));
        QVERIFY(::symlink(QFile::encodeName(victim).constData(),
                          QFile::encodeName(link).constData()) == 0);

        {
            // One pointer lets the row pick between two constructor overloads at run time.
            auto replace =
                bySource
                    ? std::make_unique<SafeReplace>(local(link), SafeReplace::InPlace::Allowed,
                                                    marquetta::LinkPolicy::ResultOf(local(source)))
                    : std::make_unique<SafeReplace>(local(link), SafeReplace::InPlace::Allowed,
                                                    SafeReplace::Links::Replace);
            QVERIFY2(replace->open(), replace->error().c_str());
            // target() keeps the link's own name in its canonical folder, with no resolution.
            QCOMPARE(QString::fromStdString(replace->target()),
                     QFileInfo(box.path(QStringLiteral("photos"))).canonicalFilePath() +
                         QStringLiteral("/a_wtm.png"));
            QVERIFY(writeAllBytes(*replace, "result"));
            QVERIFY2(replace->commit(), replace->error().c_str());
        }

        // The victim is untouched and the link became a regular file. That file has the new-file
        // mode, not the victim's.
        QCOMPARE(testutils::readAll(victim), QByteArray("precious"));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(testutils::readAll(link), QByteArray("result"));
        QCOMPARE(permissionBits(link), 0666u & ~currentUmask());
        QCOMPARE(testutils::readAll(source), QByteArray("photo"));
        QCOMPARE(entries(box.path(QStringLiteral("elsewhere"))),
                 QStringList{QStringLiteral("file")});
    }

    // The result that replaces its source follows the source's link, so a
    // linked photo is updated where it lives.
    void linkAtSourceFollowed() {
        Sandbox box;
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("library")));
        QVERIFY(QDir(box.path()).mkpath(QStringLiteral("album")));
        const QString real = box.write(QStringLiteral("library/IMG_1.jpg"), "old photo");
        const QString link = box.path(QStringLiteral("album/a.jpg"));
        QVERIFY(::symlink("../library/IMG_1.jpg", QFile::encodeName(link).constData()) == 0);

        SafeReplace replace(local(link), SafeReplace::InPlace::Allowed,
                            marquetta::LinkPolicy::ResultOf(local(link)));
        QVERIFY2(replace.open(), replace.error().c_str());
        QVERIFY(writeAllBytes(replace, "stamped"));
        QVERIFY2(replace.commit(), replace.error().c_str());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(testutils::readAll(real), QByteArray("stamped"));
    }

    // Unlike danglingSymlinkCreatesItsTarget, Links::Replace turns the link into a regular file
    // and never creates planted.pdf.
    void danglingLinkReplacedItself() {
        Sandbox box;
        const QString link = box.path(QStringLiteral("link.pdf"));
        QVERIFY(::symlink("planted.pdf", QFile::encodeName(link).constData()) == 0);
        SafeReplace replace(local(link), SafeReplace::InPlace::Allowed,
                            SafeReplace::Links::Replace);
        QVERIFY2(replace.open(), replace.error().c_str());
        QVERIFY(writeAllBytes(replace, "x"));
        QVERIFY(replace.commit());
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("link.pdf")});
    }

    // The rule binds only the replacement it is given: one made for another
    // source's result next to one made without a rule.
    void policyBindsOnlyItsReplacement() {
        Sandbox box;
        const QString real = box.write(QStringLiteral("real.png"), "old");
        const QString link = box.path(QStringLiteral("link.png"));
        QVERIFY(::symlink("real.png", QFile::encodeName(link).constData()) == 0);
        {
            SafeReplace replace(
                local(link), SafeReplace::InPlace::Allowed,
                marquetta::LinkPolicy::ResultOf(local(box.path(QStringLiteral("other.jpg")))));
            QVERIFY(replace.open());
            QCOMPARE(QString::fromStdString(replace.target()),
                     QFileInfo(box.path()).canonicalFilePath() + QStringLiteral("/link.png"));
        }
        SafeReplace replace(local(link));
        QVERIFY(replace.open());
        QCOMPARE(QString::fromStdString(replace.target()), QFileInfo(real).canonicalFilePath());
    }

    // A writer killed before its file is linked into place leaves nothing:
    // the unnamed file goes with the process.
    void killedWriterLeavesNothing_data() {
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("killed");
        QTest::newRow("new file, SIGKILL") << false << true;
        QTest::newRow("new file, _exit") << false << false;
        QTest::newRow("replacement, SIGKILL") << true << true;
        QTest::newRow("replacement, _exit") << true << false;
    }
    // In the SIGKILL rows, no destructor or cancel runs in the child. In the other rows the lambda
    // returns first, so SafeReplace's destructor runs before _exit.
    void killedWriterLeavesNothing() {
        QFETCH(bool, replacing);
        QFETCH(bool, killed);
        Sandbox box;
        const QByteArray old = pattern(5000, 2);
        const QString target = box.path(QStringLiteral("photo_wtm.jpg"));
        // Only the replacing rows start with an old file to keep.
        if (replacing) box.write(QStringLiteral("photo_wtm.jpg"), old);
        const std::string name = local(target);
        const QByteArray bytes = pattern(300000, 8);
        const int status = inChild([&] {
            SafeReplace replace(name);
            if (!replace.open() || !writeAllBytes(replace, bytes)) return 1;
            if (killed) ::kill(::getpid(), SIGKILL);
            return 0;
        });
        // Exit code 1 would mean open or write failed in the child, before any kill.
        QCOMPARE(status, killed ? -SIGKILL : 0);
        if (replacing) {
            QCOMPARE(entries(box.path()), QStringList{QStringLiteral("photo_wtm.jpg")});
            QCOMPARE(testutils::readAll(target), old);
        } else {
            // A new file that was never committed must leave no name at all, even after SIGKILL.
            QVERIFY(entries(box.path()).isEmpty());
        }
    }

    // Where unnamed files are refused, a hidden named one takes their place
    // and the replacement works as before.
    void fallbackToNamedTemporary() {
        // Without the filter this case cannot be set up, so it is skipped.
        if (!canRefuseUnnamedFiles()) QSKIP("seccomp filters are not available here");
        Sandbox box;
        const QString target = box.write(QStringLiteral("keep.jpg"), "old");
        const std::string name = local(target);
        const std::string folder = local(box.path());
        const QByteArray bytes = pattern(100000, 4);
        const int status = inChild([&] {
            // Exit codes 1 to 4 tell the parent which step failed.
            if (!refuseUnnamedFiles()) return 1;
            SafeReplace replace(name);
            if (!replace.open() || !writeAllBytes(replace, bytes)) return 2;
            // Visible while it is written: the original and one hidden temporary.
            const QStringList during = entries(QString::fromStdString(folder));
            // Entries are sorted by name, so this check expects the temporary to sort before
            // keep.jpg.
            if (during.size() != 2 ||
                !marquetta::IsTemporaryFileName(nativeBytes(QFile::encodeName(during.first())))) {
                return 3;
            }
            if (!replace.commit()) return 4;
            return 0;
        });
        QCOMPARE(status, 0);
        QCOMPARE(testutils::readAll(target), bytes);
        // After commit, the temporary's name is gone and keep.jpg holds the new bytes.
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("keep.jpg")});
    }

    // A file with no name in any folder (an UnnamedFile) is written directly,
    // each time afresh, and read back through its /proc entry; nothing ever
    // shows in its folder, also where unnamed files are refused and a name
    // is made and removed at once.
    void unnamedFileIsWrittenDirectly_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("unnamed file") << false;
        QTest::newRow("name removed at once") << true;
    }
    // The first round writes 70000 bytes and the second 1000, so a file that was not cut down
    // would fail the read-back.
    void unnamedFileIsWrittenDirectly() {
        QFETCH(bool, refused);
        if (refused && !canRefuseUnnamedFiles()) QSKIP("seccomp filters are not available here");
        Sandbox box;
        const std::string folder = local(box.path());
        const QByteArray longer = pattern(70000, 3);
        const QByteArray shorter = pattern(1000, 9);
        const int status = inChild([&] {
            if (refused && !refuseUnnamedFiles()) return 1;
            const marquetta::UnnamedFile file(folder);
            if (!file.isOpen()) return 2;
            for (const QByteArray& bytes : {longer, shorter}) {
                SafeReplace replace(file.path());
                if (!replace.open() || !writeAllBytes(replace, bytes) || !replace.commit()) {
                    return 3;
                }
                // Checked after every round; writing must never leave a visible entry.
                if (!entries(QString::fromStdString(folder)).isEmpty()) return 4;
                if (testutils::readAll(QString::fromStdString(file.path())) != bytes) return 5;
            }
            return 0;
        });
        QCOMPARE(status, 0);
        QVERIFY(entries(box.path()).isEmpty());
    }

    // What a killed writer leaves on such a file system is removed by the
    // next clearing at once; a live writer's file is not, and its commit works.
    void killedFallbackWriterLeavesStaleFile() {
        if (!canRefuseUnnamedFiles()) QSKIP("seccomp filters are not available here");
        Sandbox box;
        const QString target = box.write(QStringLiteral("keep.jpg"), "old");
        const std::string name = local(target);
        const std::string folder = local(box.path());
        const int status = inChild([&] {
            if (!refuseUnnamedFiles()) return 1;
            SafeReplace replace(name);
            if (!replace.open() || !replace.write("new", 3)) return 2;
            if (marquetta::RemoveStaleTemporaryFiles(folder) != 0) return 3;
            ::kill(::getpid(), SIGKILL);
            return 0;
        });
        QCOMPARE(status, -SIGKILL);
        QStringList left = entries(box.path());
        // Exactly the kept file and one leftover temporary.
        QCOMPARE(left.size(), 2);
        left.removeOne(QStringLiteral("keep.jpg"));
        QVERIFY(marquetta::IsTemporaryFileName(local(left.first())));

        // The return value counts the files removed, here the single stale one. The old content is
        // untouched.
        QCOMPARE(marquetta::RemoveStaleTemporaryFiles(folder), 1);
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("keep.jpg")});
        QCOMPARE(testutils::readAll(target), QByteArray("old"));

        // Clearing during a live write again removes nothing, and the commit that follows still
        // finds its temporary.
        const int live = inChild([&] {
            if (!refuseUnnamedFiles()) return 1;
            SafeReplace replace(name);
            if (!replace.open() || !replace.write("new", 3)) return 2;
            if (marquetta::RemoveStaleTemporaryFiles(folder) != 0) return 3;
            return replace.commit() ? 0 : 4;
        });
        QCOMPARE(live, 0);
        QCOMPARE(testutils::readAll(target), QByteArray("new"));
        QCOMPARE(entries(box.path()), QStringList{QStringLiteral("keep.jpg")});
    }
};

// Runs the tests without a GUI application. The moc include supplies the meta-object code for a
// Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSafeReplace)
#include "test_safe_replace.moc"
