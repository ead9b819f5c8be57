// The hidden temporary names of SafeReplace, and the removal of those a killed
// process left behind: only regular files of exactly that form that no live
// writer holds go.

#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>

#include "core/image/temporary_files.h"
#include "testutils.h"

using testutils::Sandbox;

namespace {

// Lists every entry, hidden and system ones included but not . and .., sorted by name. Comparing
// against an exact list then catches both a wrong removal and a file left behind.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Moves both the access and the modification time the given number of hours back, so 25 hours is
// 90000 seconds. AT_SYMLINK_NOFOLLOW ages a link itself, not its target. Returns true when the
// call succeeds.
bool age(const QString& path, int hours) {
    const timespec when{::time(nullptr) - hours * 3600, 0};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

// Holds a file as a writer does: open, with the lock taken, until destroyed.
class HeldFile {
  public:
    // Opens without O_CREAT, so the file must already exist; fd_ is -1 if the open fails.
    explicit HeldFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC)) {}
    ~HeldFile() {
        if (fd_ != -1) ::close(fd_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // The exclusive lock is taken here, at the first call, not in the constructor. It lasts until
    // the destructor closes the descriptor.
    bool held() const { return fd_ != -1 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

  private:
    int fd_;
};

}  // namespace

class TestTemporaryFiles : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Even a 300-character name must give a name of the form within 255 bytes, and two calls for
    // the same name must give different names.
    void freshNamesHaveTheForm() {
        for (const std::string& name :
             {std::string("a.jpg"), std::string("photo_wtm.png"), std::string(300, 'n')}) {
            const std::string temporary = marquetta::TemporaryFileName(name);
            QVERIFY2(marquetta::IsTemporaryFileName(temporary), temporary.c_str());
            QVERIFY(temporary.size() <= 255);
        }
        QVERIFY(marquetta::TemporaryFileName("a.jpg") != marquetta::TemporaryFileName("a.jpg"));
    }

    // The rows pin the form: a leading dot, a non-empty stem, a dot, exactly eight characters with
    // no dash, then ".tmp". A 201-character stem is refused, so TemporaryFileName must shorten the
    // 300-character name above.
    void form_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("ours") << ".a.jpg.Ab3xY9z0.tmp" << true;
        QTest::newRow("one-letter stem") << ".a.abcdefgh.tmp" << true;
        QTest::newRow("no stem") << "..abcdefgh.tmp" << false;
        QTest::newRow("not hidden") << "a.jpg.Ab3xY9z0.tmp" << false;
        QTest::newRow("short suffix") << ".a.jpg.Ab3xY9z.tmp" << false;
        QTest::newRow("long suffix") << ".a.jpg.Ab3xY9z01.tmp" << false;
        QTest::newRow("suffix with a dash") << ".a.jpg.Ab3-Y9z0.tmp" << false;
        QTest::newRow("other ending") << ".a.jpg.Ab3xY9z0.temp" << false;
        QTest::newRow("no dot before suffix") << ".a.jpgxAb3xY9z0.tmp" << false;
        QTest::newRow("editor swap") << ".a.jpg.swp" << false;
        QTest::newRow("stem too long")
            << "." + QString(201, QLatin1Char('s')) + ".abcdefgh.tmp" << false;
    }
    void form() {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        // encodeName turns the name into the local 8-bit bytes that the function takes as
        // std::string.
        QCOMPARE(marquetta::IsTemporaryFileName(QFile::encodeName(name).toStdString()), matches);
    }

    // Only the old unheld file of the form goes. The held file, the swap file, the photo, the link
    // and the folder stay, and the link's target keeps its content.
    void removesOnlyUnheldRegularFilesOfTheForm() {
        Sandbox box;
        const QString old = box.write(QStringLiteral(".a.jpg.Ab3xY9z0.tmp"), "left by a crash");
        const QString recent = box.write(QStringLiteral(".b.jpg.Ab3xY9z0.tmp"), "being written");
        const HeldFile writer(recent);
        QVERIFY(writer.held());
        const QString oldOther = box.write(QStringLiteral(".a.jpg.swp"), "someone else's");
        const QString photo = box.write(QStringLiteral("a.jpg"), "photo");
        // An old link and an old folder of the form stay, and the link's
        // target is not touched.
        const QString outside = box.write(QStringLiteral("outside.tmp"), "kept");
        const QString link = box.path(QStringLiteral(".c.jpg.Ab3xY9z0.tmp"));
        QVERIFY(::symlink("outside.tmp", QFile::encodeName(link).constData()) == 0);
        const QString folder = box.path(QStringLiteral(".d.jpg.Ab3xY9z0.tmp"));
        QVERIFY(QDir().mkdir(folder));
        for (const QString& path : {old, oldOther, photo, outside, link, folder}) {
            QVERIFY(age(path, 25));
        }
        QVERIFY(age(recent, 23));

        // Uses the default age; the result is the number of files removed.
        QCOMPARE(marquetta::RemoveStaleTemporaryFiles(QFile::encodeName(box.path()).toStdString()),
                 1);
        QCOMPARE(entries(box.path()),
                 (QStringList{QStringLiteral(".a.jpg.swp"), QStringLiteral(".b.jpg.Ab3xY9z0.tmp"),
                              QStringLiteral(".c.jpg.Ab3xY9z0.tmp"),
                              QStringLiteral(".d.jpg.Ab3xY9z0.tmp"), QStringLiteral("a.jpg"),
                              QStringLiteral("outside.tmp")}));
        QCOMPARE(testutils::readAll(outside), QByteArray("kept"));
    }

    // Whether a writer still holds the file decides, not its age: a killed
    // writer's file goes at once, a live writer's stays however old it is.
    void theWritersLockDecides_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("removed");
        QTest::newRow("just left by a crash") << false << 0 << 1;
        QTest::newRow("old, left by a crash") << false << 48 << 1;
        QTest::newRow("being written") << true << 0 << 0;
        QTest::newRow("being written for two days") << true << 48 << 0;
    }
    // A one-hour age is passed, yet an unheld file made just now is removed and a held file 48
    // hours old stays.
    void theWritersLockDecides() {
        QFETCH(bool, held);
        QFETCH(int, hours);
        QFETCH(int, removed);
        Sandbox box;
        const QString file = box.write(QStringLiteral(".a.png.abcdefgh.tmp"), "x");
        QVERIFY(age(file, hours));
        std::optional<HeldFile> writer;
        if (held) {
            writer.emplace(file);
            QVERIFY(writer->held());
        }
        const std::string folder = QFile::encodeName(box.path()).toStdString();
        QCOMPARE(marquetta::RemoveStaleTemporaryFiles(folder, std::chrono::hours(1)), removed);
        // The file still exists exactly when nothing was removed.
        QCOMPARE(QFile::exists(file), removed == 0);
    }

    // A folder that does not exist gives a count of 0 rather than a failure.
    void missingFolderRemovesNothing() {
        Sandbox box;
        QCOMPARE(marquetta::RemoveStaleTemporaryFiles(
                     QFile::encodeName(box.path(QStringLiteral("missing"))).toStdString()),
                 0);
    }
};

// Runs without a GUI application object, since nothing here draws.
QTEST_GUILESS_MAIN(TestTemporaryFiles)
#include "test_temporary_files.moc"
