/*
 * Tests how the settings file is chosen: either a portable file in the program's folder or a
 * per-user file under the configuration folder. The home_ sandbox lives as long as the test
 * object. initTestCase points XDG_CONFIG_HOME into it before any test runs. init then empties it
 * before each test function and each data row, so a check that the per-user folder exists sees
 * only what that row made. The read-only cases need bind mounts from testutils::Mounts and are
 * skipped where those cannot be made.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include "core/settings/settings_location.h"
#include "mounts.h"
#include "testutils.h"

using namespace marquetta;

class TestSettingsLocation : public QObject {
    Q_OBJECT

  private:
    // This is shared by every test function; the environment variable set in initTestCase names a
    // path inside it.
    testutils::Sandbox home_;

    // This is the path each portable-versus-per-user comparison expects whenever the portable file
    // is not chosen.
    QString perUserFile() const {
        return home_.path(QStringLiteral("config/marquetta/marquetta.ini"));
    }

  private Q_SLOTS:
    // The user's configuration folder is a sandbox, so no test touches the
    // real one.
    void initTestCase() {
        // QStandardPaths reads this variable for configuration locations on Unix-like systems.
        // Setting it once, before any test, keeps the real user folder untouched.
        qputenv("XDG_CONFIG_HOME", home_.path(QStringLiteral("config")).toLocal8Bit());
    }

    // Without this wipe, a per-user folder made by one row would make the next row's
    // folder-existence check pass wrongly.
    void init() { QDir(home_.path(QStringLiteral("config"))).removeRecursively(); }

    void perUserFileIsTheApplicationConfigFolder() {
        // The second comparison below changes the application's names. They are saved first and
        // put back afterwards, so later tests see the same names this one started with.
        QCOMPARE(PerUserSettingsFile(), perUserFile());
        // What the window names itself: no organisation, "marquetta".
        const QString organisation = QCoreApplication::organizationName();
        const QString application = QCoreApplication::applicationName();
        // With no organisation name and "marquetta" as the application name, AppConfigLocation
        // must be the folder that holds marquetta.ini.
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QStringLiteral("marquetta"));
        QCOMPARE(PerUserSettingsFile(),
                 QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                     QStringLiteral("/marquetta.ini"));
        // The names are restored even though the comparisons above have already run, because the
        // tests that follow depend on them.
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    }

    // A portable copy: the file lives beside the program whenever it can be
    // written there.
    void writableFolder_data() {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("portable");
        // The program folder is usr/bin. A metainfo file under usr/share/metainfo marks the tree
        // as installed. As the rows show, only an installed tree without its own file falls back
        // to the per-user file.
        QTest::newRow("a folder of its own") << false << false << true;
        QTest::newRow("a folder of its own with the file") << true << false << true;
        QTest::newRow("an installed tree") << false << true << false;
        QTest::newRow("an installed tree with the file put there") << true << true << true;
    }
    void writableFolder() {
        QFETCH(bool, fileThere);
        QFETCH(bool, installed);
        QFETCH(bool, portable);
        testutils::Sandbox sandbox;
        const QString folder = sandbox.path(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(folder));
        if (fileThere)
            QVERIFY(!sandbox.write(QStringLiteral("usr/bin/marquetta.ini"), "").isEmpty());
        if (installed) {
            QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("usr/share/metainfo"))));
            QVERIFY(
                !sandbox
                     .write(QStringLiteral("usr/share/metainfo/org.example.marquetta.metainfo.xml"),
                            "<component/>")
                     .isEmpty());
        }
        // The choice is made only from the program folder passed in. Expectations differ by row,
        // and the per-user folder should exist only when the per-user file was chosen.
        const QString chosen = SettingsFileLocation(folder);
        QCOMPARE(chosen,
                 portable ? sandbox.path(QStringLiteral("usr/bin/marquetta.ini")) : perUserFile());
        // The per-user folder is made when it is chosen, never otherwise.
        QCOMPARE(QFileInfo(perUserFile()).dir().exists(), !portable);
    }

    // Folders the user cannot write to: a read-only mount, as root meets it.
    void readOnlyFolder_data() {
        // Rows differ by whether data/marquetta.ini exists and whether a writable file is laid
        // over it inside the mounted view.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("portable");
        QTest::newRow("no file") << QString() << false;
        QTest::newRow("a read-only file") << QStringLiteral("read-only") << false;
        QTest::newRow("a writable file") << QStringLiteral("writable") << true;
    }
    void readOnlyFolder() {
        QFETCH(QString, file);
        QFETCH(bool, portable);
        testutils::Sandbox sandbox;
        // data holds the optional settings file, and view is where data is bound so that it
        // appears as a folder that cannot be written.
        QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("view"))));
        if (!file.isEmpty()) sandbox.write(QStringLiteral("data/marquetta.ini"), "[Options]\n");
        // own.ini sits outside the mount. In the "writable" row it is bound over
        // view/marquetta.ini, which gives a writable file inside a read-only folder.
        const QString own = sandbox.write(QStringLiteral("own.ini"), "[Options]\n");
        testutils::Mounts mounts;
        // The first bind passes true and the second passes false. The check on view below confirms
        // the folder really cannot be written before anything is asserted.
        if (!mounts.bind(sandbox.path(QStringLiteral("data")), sandbox.path(QStringLiteral("view")),
                         true) ||
            (file == QLatin1String("writable") &&
             !mounts.bind(own, sandbox.path(QStringLiteral("view/marquetta.ini")), false))) {
            // Without bind mounts the read-only setup cannot be built, so the test is skipped and
            // mounts.error() explains why.
            QSKIP(qPrintable(QStringLiteral("bind mounts are not available here: ") +
                             mounts.error()));
        }
        const QString folder = sandbox.path(QStringLiteral("view"));
        // This is a precondition: the rows mean nothing unless the folder is in fact unwritable.
        QVERIFY(!QFileInfo(folder).isWritable());
        // A file that exists but cannot be written still leads to the per-user file. Only the
        // writable file bound in the last row keeps the copy portable.
        QCOMPARE(SettingsFileLocation(folder),
                 portable ? sandbox.path(QStringLiteral("view/marquetta.ini")) : perUserFile());
        QVERIFY(QFileInfo(perUserFile()).dir().exists() != portable);
    }

    // A relative or untidy program folder still names one file.
    void folderNameIsCleaned() {
        // ".../bin/" followed by "./" must collapse to the single path ".../bin/marquetta.ini".
        testutils::Sandbox sandbox;
        QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("bin"))));
        QCOMPARE(SettingsFileLocation(sandbox.path(QStringLiteral("bin/")) + QStringLiteral("./")),
                 sandbox.path(QStringLiteral("bin/marquetta.ini")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "test_settings_location.moc"
