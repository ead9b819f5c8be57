/*
 * Checks DialogStartFolder, which picks where dialogs open from the program's folder. A portable
 * copy opens in its own folder, while an installed copy opens in the pictures folder under the
 * user's home, or the home itself when that folder is missing. initTestCase points HOME and
 * XDG_CONFIG_HOME into a sandbox before any test, and init removes the pictures folder, so each
 * case decides whether it exists.
 */
#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include "core/settings/start_folder.h"
#include "mounts.h"
#include "testutils.h"

using namespace marquetta;

// Where the dialogs start: beside a portable copy, never in an installed
// program's folder such as /usr/bin.
class TestStartFolder : public QObject {
    Q_OBJECT

  private:
    testutils::Sandbox home_;

    QString pictures() const { return home_.path(QStringLiteral("Pictures")); }

  private Q_SLOTS:
    // The user's home and configuration are a sandbox, with no user-dirs
    // file: the pictures folder is ~/Pictures.
    void initTestCase() {
        // Set before any test runs, so the home path and the pictures lookup both resolve inside
        // the sandbox.
        qputenv("HOME", home_.path(QString()).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home_.path(QStringLiteral("config")).toLocal8Bit());
    }

    void init() { QDir(pictures()).removeRecursively(); }

    void programFolder_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("picturesFolder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a portable copy") << false << true << QStringLiteral("program");
        QTest::newRow("installed") << true << true << QStringLiteral("pictures");
        QTest::newRow("installed, no pictures folder") << true << false << QStringLiteral("home");
    }
    void programFolder() {
        QFETCH(bool, installed);
        QFETCH(bool, picturesFolder);
        QFETCH(QString, expected);
        testutils::Sandbox sandbox;
        const QString folder = sandbox.path(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(folder));
        // An installed copy is marked by a metainfo file under usr/share, beside the usr/bin
        // folder passed in.
        if (installed) {
            QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("usr/share/metainfo"))));
            QVERIFY(
                !sandbox
                     .write(QStringLiteral("usr/share/metainfo/org.example.marquetta.metainfo.xml"),
                            "<component/>")
                     .isEmpty());
        }
        if (picturesFolder) QVERIFY(QDir().mkpath(pictures()));
        const QString wanted = expected == QLatin1String("program")    ? folder
                               : expected == QLatin1String("pictures") ? pictures()
                                                                       : QDir::homePath();
        // The expected path is cleaned and given native separators, matching the form
        // DialogStartFolder returns.
        QCOMPARE(DialogStartFolder(folder), QDir::toNativeSeparators(QDir::cleanPath(wanted)));
    }

    // A folder that cannot be written, as root meets it: a read-only mount.
    void readOnlyProgramFolder() {
        testutils::Sandbox sandbox;
        QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("data"))));
        const QString folder = sandbox.path(QStringLiteral("view"));
        testutils::Mounts mounts;
        // Mounts the data folder read-only at view. The test is skipped when bind mounts cannot be
        // made.
        if (!mounts.bind(sandbox.path(QStringLiteral("data")), folder, true))
            QSKIP(qPrintable(QStringLiteral("bind mounts are not available here: ") +
                             mounts.error()));
        // Confirms the mount took effect, so the result really comes from an unwritable folder.
        QVERIFY(!QFileInfo(folder).isWritable());
        QVERIFY(QDir().mkpath(pictures()));
        QCOMPARE(DialogStartFolder(folder), QDir::toNativeSeparators(pictures()));
    }
};

QTEST_GUILESS_MAIN(TestStartFolder)
#include "test_start_folder.moc"
