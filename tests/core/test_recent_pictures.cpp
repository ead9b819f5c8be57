/*
 * Checks the recent-pictures helpers along four paths: AddRecentPicture and RemoveRecentPicture as
 * functions that take a list and return a new one, ReadRecentPictures over IniContent parsed from
 * bytes, and WriteRecentPictures queued on an IniWrites that is committed to a sandbox file and
 * read back. Every list is ordered newest first. Commit's result tests false when nothing failed,
 * so each commit sits inside a negated QVERIFY.
 */
#include <QtTest>

#include "core/settings/ini_file.h"
#include "core/settings/recent_pictures.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// Builds count names from /p/0.jpg upward; Numbered(3) gives /p/0.jpg, /p/1.jpg, /p/2.jpg, and
// used as a recent list /p/0.jpg is the newest entry.
QStringList Numbered(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) names << QStringLiteral("/p/%1.jpg").arg(i);
    return names;
}

}  // namespace

// The list of the pictures opened last and its place in the settings file.
class TestRecentPictures : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void addPutsThePictureFirst_data() {
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << QStringList() << "/p/a.jpg" << QStringList{"/p/a.jpg"};
        QTest::newRow("new in front") << QStringList{"/p/a.jpg", "/p/b.jpg"} << "/p/c.jpg"
                                      << QStringList{"/p/c.jpg", "/p/a.jpg", "/p/b.jpg"};
        QTest::newRow("again moves to the front")
            << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"} << "/p/b.jpg"
            << QStringList{"/p/b.jpg", "/p/a.jpg", "/p/c.jpg"};
        // The opened path cleans to /p/b.jpg, so it counts as the entry already stored, moves it
        // to the front and comes out in the cleaned spelling rather than adding a third entry.
        QTest::newRow("same file by another spelling")
            << QStringList{"/p/a.jpg", "/p/b.jpg"} << "/p/x/../b.jpg"
            << QStringList{"/p/b.jpg", "/p/a.jpg"};
        // With ten entries held, the new name goes first and Numbered(9) keeps /p/0.jpg to
        // /p/8.jpg, so /p/9.jpg, the oldest, is dropped and the list stays at ten.
        QTest::newRow("the eleventh drops the oldest")
            << Numbered(10) << "/p/new.jpg" << QStringList{"/p/new.jpg"} + Numbered(9);
        QTest::newRow("the newest again keeps all ten")
            << Numbered(10) << "/p/0.jpg" << Numbered(10);
        // Reopening the last entry only moves it: /p/9.jpg goes to the front, followed by /p/0.jpg
        // to /p/8.jpg, and nothing is lost.
        QTest::newRow("the oldest again keeps all ten")
            << Numbered(10) << "/p/9.jpg" << QStringList{"/p/9.jpg"} + Numbered(9);
    }
    void addPutsThePictureFirst() {
        QFETCH(QStringList, recent);
        QFETCH(QString, opened);
        QFETCH(QStringList, expected);
        QCOMPARE(AddRecentPicture(recent, opened), expected);
    }

    void removeDropsOnlyThatPicture() {
        const QStringList recent{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
        QCOMPARE(RemoveRecentPicture(recent, "/p/b.jpg"), (QStringList{"/p/a.jpg", "/p/c.jpg"}));
        // A name not in the list leaves the list unchanged rather than failing.
        QCOMPARE(RemoveRecentPicture(recent, "/p/gone.jpg"), recent);
    }

    void readTakesTheUsableEntries_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no section") << QByteArray("[Options]\nPath=/p\n") << QStringList();
        QTest::newRow("in order") << QByteArray(
                                         "[RecentPictures]\nPicture1=/p/b.jpg\nPicture2=/p/a.bmp\n")
                                  << QStringList{"/p/b.jpg", "/p/a.bmp"};
        // The empty value, the relative rel.jpg and /p/./a.jpg, which cleans to the /p/a.jpg
        // already read, are all skipped; the first occurrence keeps its place.
        QTest::newRow("gaps, relative names and repeats skipped")
            << QByteArray(
                   "[RecentPictures]\nPicture1=\nPicture2=rel.jpg\nPicture3=/p/a.jpg\n"
                   "Picture4=/p/./a.jpg\nPicture5=/p/b.jpg\n")
            << QStringList{"/p/a.jpg", "/p/b.jpg"};
        // Keys run from Picture1 to Picture10, so Picture11 is never read.
        QTest::newRow("only ten keys")
            << QByteArray("[RecentPictures]\nPicture10=/p/ten.jpg\nPicture11=/p/eleven.jpg\n")
            << QStringList{"/p/ten.jpg"};
    }
    void readTakesTheUsableEntries() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QCOMPARE(ReadRecentPictures(IniContent(file)), expected);
    }

    // A shorter list empties the keys it no longer uses; the other sections
    // stay as they were.
    void writeRoundTripsAndForgetsOlderEntries() {
        testutils::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("marquetta.ini"));
        IniWrites first(file);
        // The third argument is the list the file held before this write; the second write passes
        // Numbered(10) there, so keys Picture4 to Picture10 must be emptied, and the read-back of
        // only three names checks that.
        WriteRecentPictures(first, Numbered(10), {});
        QVERIFY(!first.Commit());
        QCOMPARE(ReadRecentPictures(IniContent::FromFile(file)), Numbered(10));

        IniWrites second(file);
        WriteRecentPictures(second, Numbered(3), Numbered(10));
        QVERIFY(!second.Commit());
        QCOMPARE(ReadRecentPictures(IniContent::FromFile(file)), Numbered(3));

        IniWrites third(file);
        WriteRecentPictures(third, {}, Numbered(3));
        QVERIFY(!third.Commit());
        QCOMPARE(ReadRecentPictures(IniContent::FromFile(file)), QStringList());
    }

    // With nothing to keep and nothing kept before, the file's bytes must stay exactly as they
    // were, with no empty RecentPictures section added.
    void nothingToKeepWritesNothing() {
        testutils::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("marquetta.ini"));
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("[Options]\nPath=/p\n");
        existing.close();
        IniWrites writes(file);
        WriteRecentPictures(writes, {}, {});
        // Writing Path again with its present value must not rewrite or reorder the Options
        // section either.
        writes.WriteString(QStringLiteral("Options"), QStringLiteral("Path"), QStringLiteral("/p"));
        QVERIFY(!writes.Commit());
        QCOMPARE(testutils::readAll(file), QByteArray("[Options]\nPath=/p\n"));
    }
};

QTEST_MAIN(TestRecentPictures)
#include "test_recent_pictures.moc"
