/*
 * Checks how the main window's size and place are written to and read back from the INI settings
 * file, and how a saved rectangle is fitted onto a screen's free area. WriteWindowGeometry fills
 * an IniWrites whose Commit must succeed before ReadWindowGeometry sees the values through
 * IniContent. A read yields nothing when any of the four numbers is missing, unreadable or gives a
 * non-positive size. ScreenHolding gives the index of the screen a rectangle overlaps most, or -1.
 * RestoreOnScreen moves or shrinks the client area so that it and its frame margins lie inside an
 * available rectangle, lowering the minimum size when even that cannot fit.
 */
#include <QtTest>

#include "core/settings/ini_file.h"
#include "core/settings/window_geometry_keys.h"
#include "testutils.h"

using namespace marquetta;

// The main window's size and place kept in the settings file, and brought
// back onto a screen that may be smaller than the one it was on.
class TestWindowGeometryKeys : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void geometryRoundTrips_data() {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<bool>("maximized");
        // The maximized row checks that the client rectangle is still stored and returned
        // unchanged alongside the flag.
        QTest::newRow("normal") << QRect(120, 80, 1088, 715) << false;
        QTest::newRow("maximized") << QRect(0, 30, 900, 600) << true;
        // Negative coordinates, as on a screen left of and above the first, must round-trip
        // unchanged rather than be read as absent.
        QTest::newRow("left of the first screen") << QRect(-1800, -20, 1200, 800) << false;
    }
    void geometryRoundTrips() {
        QFETCH(QRect, client);
        QFETCH(bool, maximized);
        testutils::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("marquetta.ini"));
        IniWrites writes(file);
        WriteWindowGeometry(writes, {client, maximized});
        // Commit's result is read as an error: the test requires it to be false or empty before
        // the file is read back.
        QVERIFY(!writes.Commit());
        const std::optional<WindowGeometry> read = ReadWindowGeometry(IniContent::FromFile(file));
        QVERIFY(read);
        QCOMPARE(read->Client, client);
        QCOMPARE(read->Maximized, maximized);
    }

    void incompleteOrEmptyGeometryIsNone_data() {
        QTest::addColumn<QByteArray>("file");
        // A file from before the window keys existed must read as no geometry.
        QTest::newRow("old file") << QByteArray("[Options]\nUDFontSize=40\nPath=/tmp\n");
        QTest::newRow("no place") << QByteArray("[Options]\nWindowWidth=800\nWindowHeight=600\n");
        QTest::newRow("no height")
            << QByteArray("[Options]\nWindowLeft=0\nWindowTop=0\nWindowWidth=800\n");
        // Zero width and negative height are refused just like missing keys.
        QTest::newRow("zero width")
            << QByteArray("[Options]\nWindowLeft=0\nWindowTop=0\nWindowWidth=0\nWindowHeight=9\n");
        QTest::newRow("negative height")
            << QByteArray("[Options]\nWindowLeft=0\nWindowTop=0\nWindowWidth=9\nWindowHeight=-9\n");
        // A value that is not a number counts as missing.
        QTest::newRow("no numbers") << QByteArray(
            "[Options]\nWindowLeft=0\nWindowTop=0\nWindowWidth=wide\nWindowHeight=9\n");
    }
    void incompleteOrEmptyGeometryIsNone() {
        QFETCH(QByteArray, file);
        QVERIFY(!ReadWindowGeometry(IniContent(file)));
    }

    // Numbers beyond any desktop are cut, so that no edge overflows.
    void hugeValuesAreCut() {
        // Left at 2147483647 plus a width of 2147483647 would overflow QRect's right edge; the
        // checks below require the reader to cut the values so that right stays above left and
        // bottom above top. The hex height must be accepted, since the read has to succeed.
        const std::optional<WindowGeometry> read = ReadWindowGeometry(
            IniContent("[Options]\nWindowLeft=2147483647\nWindowTop=-2147483648\n"
                       "WindowWidth=2147483647\nWindowHeight=0x7fffffff\n"));
        QVERIFY(read);
        QVERIFY(read->Client.right() > read->Client.left());
        QVERIFY(read->Client.bottom() > read->Client.top());
        // Whatever the cut values are, a rectangle this far beyond the screen must end up as the
        // whole 1024 by 768 area when there is no frame.
        const RestoredWindow restored =
            RestoreOnScreen(read->Client, QSize(800, 500), QRect(0, 0, 1024, 768), QMargins());
        QCOMPARE(restored.Client, QRect(0, 0, 1024, 768));
    }

    void screenHoldingTheLargestPart() {
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QCOMPARE(ScreenHolding(QRect(100, 100, 800, 600), screens), 0);
        // At 1700 an 800-wide window has only 220 columns on screen 0 against 580 on screen 1.
        QCOMPARE(ScreenHolding(QRect(1700, 100, 800, 600), screens), 1);
        // At 1500 the window covers columns 1500 to 2299: 420 lie on screen 0 and 380 on screen 1,
        // so screen 0 wins.
        QCOMPARE(ScreenHolding(QRect(1500, 100, 800, 600), screens), 0);
        // The result is -1 when no screen overlaps the window or the list is empty.
        QCOMPARE(ScreenHolding(QRect(5000, 100, 800, 600), screens), -1);
        QCOMPARE(ScreenHolding(QRect(100, 100, 800, 600), {}), -1);
    }

    void restoredOnTheScreen_data() {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QSize>("expectedMinimum");
        // The margins are left 4, top 28, right 4, bottom 4, so a client area gets at most the
        // available width less 8 and height less 32.
        const QMargins frame(4, 28, 4, 4);
        QTest::newRow("fits: kept as it was")
            << QRect(200, 150, 1088, 715) << QSize(800, 500) << QRect(0, 0, 1920, 1050) << frame
            << QRect(200, 150, 1088, 715) << QSize(800, 500);
        // 1024 by 740 less the frame gives 1016 by 708, placed at the frame's inner corner 4, 28.
        QTest::newRow("smaller screen: shrunk to the free area")
            << QRect(200, 150, 1600, 1000) << QSize(800, 500) << QRect(0, 0, 1024, 740) << frame
            << QRect(4, 28, 1016, 708) << QSize(800, 500);
        // The frame would end at 1500+1000+4; it is moved to end at 1920, so x = 1920-4-1000 =
        // 916, and likewise y = 1050-4-600 = 446. The size stays the same.
        QTest::newRow("partly off the right and bottom: moved back")
            << QRect(1500, 900, 1000, 600) << QSize(800, 500) << QRect(0, 0, 1920, 1050) << frame
            << QRect(916, 446, 1000, 600) << QSize(800, 500);
        // The frame's outer top-left is brought to the area's corner 0, 24, putting the client at
        // 4 and 24+28 = 52.
        QTest::newRow("above and left of the free area: moved in")
            << QRect(-300, -10, 1000, 600) << QSize(800, 500) << QRect(0, 24, 1920, 1026) << frame
            << QRect(4, 52, 1000, 600) << QSize(800, 500);
        // The 800 by 500 minimum cannot fit in 632 by 448, so the minimum is lowered to the area
        // the client gets.
        QTest::newRow("screen smaller than the smallest size")
            << QRect(10, 10, 1088, 715) << QSize(800, 500) << QRect(0, 0, 640, 480) << frame
            << QRect(4, 28, 632, 448) << QSize(632, 448);
        // Coordinates are absolute: on the screen that starts at x 1920, the client starts at
        // 1924.
        QTest::newRow("second screen's coordinates")
            << QRect(2000, 100, 1600, 1200) << QSize(800, 500) << QRect(1920, 0, 1280, 1024)
            << frame << QRect(1924, 28, 1272, 992) << QSize(800, 500);
        QTest::newRow("no frame") << QRect(0, 0, 3000, 2000) << QSize(800, 500)
                                  << QRect(0, 0, 1280, 720) << QMargins() << QRect(0, 0, 1280, 720)
                                  << QSize(800, 500);
    }
    void restoredOnTheScreen() {
        QFETCH(QRect, client);
        QFETCH(QSize, minimum);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QFETCH(QSize, expectedMinimum);
        const RestoredWindow restored = RestoreOnScreen(client, minimum, available, frame);
        QCOMPARE(restored.Client, expected);
        QCOMPARE(restored.Minimum, expectedMinimum);
        // In every row, the client with its frame added must lie inside the available area.
        QVERIFY(available.contains(restored.Client.marginsAdded(frame)));
    }
};

QTEST_GUILESS_MAIN(TestWindowGeometryKeys)
#include "test_window_geometry_keys.moc"
