/*
 * Checks that the main window opens entirely within its screen's free area, both by calling the
 * window-fitting functions directly with planned numbers and by opening the real window in a child
 * process. The same executable plays both roles: main starts the child role when given the
 * open-window flag and a settings path. In the child role, it shows the window and prints twelve
 * numbers to standard output. OpenOnScreen starts that child under a described offscreen screen
 * and scale factor, then reads the numbers back into an OpenedWindow.
 */
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTextStream>

#include "gui/app/frm_main.h"
#include "gui/app/window_fit.h"
#include "scripted_dialogs.h"
#include "testutils.h"

namespace {

// The first argument that tells main to run the child role; the settings file path must follow it
// as the second argument.
const char kOpenWindow[] = "--open-window";

// The child's part: opens the main window on the screen the environment
// describes and prints where it lies and what the screen offers, in the
// window system's logical pixels.
int OpenWindowAndReport(int argc, char* argv[]) {
    // The application is created here, in the child, so that the platform and scale factor passed
    // in the environment take effect when it starts.
    QApplication app(argc, argv);
    marquetta::TFrmMain window(marquetta::FrmMainEnvironment{
        std::make_shared<ScriptedDialogs>(), QString::fromLocal8Bit(argv[2]),
        std::make_shared<marquetta::SeededRandom>(1)});
    window.show();
    // Handles the events queued by show before any geometry is read.
    QCoreApplication::processEvents();
    const QRect frame = window.frameGeometry();
    const QRect available = window.screen()->availableGeometry();
    QTextStream(stdout) << frame.x() << ' ' << frame.y() << ' ' << frame.width() << ' '
                        << frame.height() << ' ' << available.x() << ' ' << available.y() << ' '
                        << available.width() << ' ' << available.height() << ' '
                        << window.minimumWidth() << ' ' << window.minimumHeight() << ' '
                        << window.width() << ' ' << window.height() << '\n';
    return 0;
}

// Holds the child's twelve numbers in printed order: the outer frame, the screen's free area, the
// minimum size and the client size.
struct OpenedWindow {
    QRect frame;
    QRect available;
    QSize minimum;
    QSize client;
};

}  // namespace

// The main window opens whole on its screen: at its designed size where that
// fits, shrunk to the screen's free area where it does not.
class MainWindowSizeTest : public QObject {
    Q_OBJECT

  private:
    // Opens the window in a process of its own, since the scale factor and the
    // screen are fixed when the application starts.
    static std::optional<OpenedWindow> OpenOnScreen(QSize screen, const QString& scale) {
        // The sandbox holds both the screen description and the child's settings file, so every
        // run starts from a fresh settings file.
        testutils::Sandbox sandbox;
        // One screen at the origin, at 96 dots per inch with a device pixel ratio of 1, so the
        // screen's size and the scale factor alone set the logical area.
        const QString config = sandbox.write(
            QStringLiteral("screens.json"),
            QStringLiteral(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": %1, )"
                           R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(screen.width())
                .arg(screen.height())
                .toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("offscreen:configfile=") + config);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(kOpenWindow), sandbox.path(QStringLiteral("marquetta.ini"))});
        // Waits up to 120 seconds. A timeout or a nonzero exit shows the child's error output and
        // gives no result.
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            qWarning() << child.readAllStandardError();
            return std::nullopt;
        }
        const QStringList numbers =
            QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
        // Anything but exactly twelve fields counts as failure, which keeps the indexing n[0] to
        // n[11] below in range.
        if (numbers.size() != 12) return std::nullopt;
        QList<int> n;
        for (const QString& number : numbers) n << number.toInt();
        return OpenedWindow{QRect(n[0], n[1], n[2], n[3]), QRect(n[4], n[5], n[6], n[7]),
                            QSize(n[8], n[9]), QSize(n[10], n[11])};
    }

  private Q_SLOTS:
    void fitsTheFreeArea_data() {
        QTest::addColumn<QSize>("designed");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("smallest");

        const QSize designed(870, 572);
        const QSize minimum(800, 500);
        QTest::newRow("room to spare keeps the design")
            << designed << minimum << QRect(0, 0, 1600, 1000) << QMargins() << designed << minimum;
        QTest::newRow("exactly the design")
            << designed << minimum << QRect(0, 0, 870, 572) << QMargins() << designed << minimum;
        // The design is 870 x 572, so both sides are clipped to the 800 x 500 area, and the
        // minimum of 800 x 500 still fits unchanged.
        QTest::newRow("scale 2 on 1600 x 1000") << designed << minimum << QRect(0, 0, 800, 500)
                                                << QMargins() << QSize(800, 500) << minimum;
        // The free area is below even the minimum, so both the size and the minimum drop to 640 x
        // 400.
        QTest::newRow("smaller than the minimum")
            << designed << minimum << QRect(0, 0, 640, 400) << QMargins() << QSize(640, 400)
            << QSize(640, 400);
        // The margins take 4 + 4 = 8 from the width and 24 + 4 = 28 from the height, so the client
        // area is 800 - 8 by 500 - 28, which is 792 x 472, and the minimum shrinks to match.
        QTest::newRow("a frame takes its share")
            << designed << minimum << QRect(0, 0, 800, 500) << QMargins(4, 24, 4, 4)
            << QSize(792, 472) << QSize(792, 472);
        // The width has 1066 - 4 = 1062 to spare, so it keeps 870. The height has only 560 - 22 =
        // 538, which is less than 572, so only the height shrinks, while the 800 x 500 minimum
        // fits.
        QTest::newRow("a panel at the top, one side too narrow")
            << designed << minimum << QRect(0, 32, 1066, 560) << QMargins(2, 20, 2, 2)
            << QSize(870, 538) << QSize(800, 500);
        // With an area that does not start at x = 0, the placement must be relative to the area's
        // own origin.
        QTest::newRow("a second screen to the right")
            << designed << minimum << QRect(1600, 0, 1024, 600) << QMargins(1, 1, 1, 1)
            << QSize(870, 572) << minimum;
    }
    void fitsTheFreeArea() {
        QFETCH(QSize, designed);
        QFETCH(QSize, minimum);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, size);
        QFETCH(QSize, smallest);
        const marquetta::WindowFit fit = marquetta::FitWindow(designed, minimum, available, frame);
        QCOMPARE(fit.Size, size);
        QCOMPARE(fit.Minimum, smallest);
        // Rebuilds the outer frame rectangle from the returned frame position and the client size
        // grown by the margins.
        const QRect outer(fit.FramePosition, fit.Size.grownBy(frame));
        QVERIFY2(available.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(outer.x())
                                                           .arg(outer.y())
                                                           .arg(outer.width())
                                                           .arg(outer.height())));
        // Centred: the free space left and right differs by one at most.
        QVERIFY(qAbs((outer.left() - available.left()) - (available.right() - outer.right())) <= 1);
        // Left and right are compared through left() and right(), and top and bottom the same way,
        // so an odd leftover pixel gives a difference of 1.
        QVERIFY(qAbs((outer.top() - available.top()) - (available.bottom() - outer.bottom())) <= 1);
    }

    // Fitted before the window manager framed it, the window is fitted again
    // once the frame is known, only where the frame hangs off the screen: at
    // scale 2 on 1600 x 1000 a title bar pushed the status line off it.
    void fitsAgainOnceFramed_data() {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<bool>("again");
        QTest::addColumn<QSize>("size");
        // Framed, the client area becomes 802 x 521, which is larger than 800 x 500, so it is
        // refitted to 800 - 2 by 500 - 21, which is 798 x 479.
        QTest::newRow("filled the screen without its frame")
            << QRect(1, 20, 800, 500) << true << QSize(798, 479);
        // Framed, this spans x 99 to 700 and y 40 to 460, inside the area, so no refit is
        // returned.
        QTest::newRow("room for the frame") << QRect(100, 60, 600, 400) << false << QSize();
    }
    void fitsAgainOnceFramed() {
        QFETCH(QRect, client);
        QFETCH(bool, again);
        QFETCH(QSize, size);
        const QRect available(0, 0, 800, 500);
        const QMargins frame(1, 20, 1, 1);
        const std::optional<marquetta::WindowFit> fit =
            marquetta::RefitWhenFramed(client, QSize(800, 500), available, frame);
        QCOMPARE(fit.has_value(), again);
        if (!fit) return;
        QCOMPARE(fit->Size, size);
        QVERIFY(available.contains(QRect(fit->FramePosition, fit->Size.grownBy(frame))));
    }

    void opensWholeOnTheScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("designFits");
        QTest::newRow("1600 x 1000, scale 1") << QSize(1600, 1000) << "1" << true;
        QTest::newRow("1600 x 1000, scale 1.5") << QSize(1600, 1000) << "1.5" << true;
        // At scale 2, the 1600 x 1000 screen is 800 x 500 in logical pixels, below the 870 x 572
        // design. At scale 1.5 it is about 1066 x 666, where the design fits.
        QTest::newRow("1600 x 1000, scale 2") << QSize(1600, 1000) << "2" << false;
        QTest::newRow("1600 x 1000, scale 3") << QSize(1600, 1000) << "3" << false;
        QTest::newRow("1024 x 600, scale 1") << QSize(1024, 600) << "1" << true;
        QTest::newRow("800 x 480, scale 1") << QSize(800, 480) << "1" << false;
    }
    void opensWholeOnTheScreen() {
        QFETCH(QSize, screen);
        QFETCH(QString, scale);
        QFETCH(bool, designFits);
        const std::optional<OpenedWindow> opened = OpenOnScreen(screen, scale);
        QVERIFY(opened);
        QVERIFY2(opened->available.contains(opened->frame),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                .arg(opened->frame.x())
                                .arg(opened->frame.y())
                                .arg(opened->frame.width())
                                .arg(opened->frame.height())
                                .arg(opened->available.width())
                                .arg(opened->available.height())));
        // At 96 dots per inch the design (at 120 dots per inch) is 870 x 572
        // pixels; where that does not fit, the frame fills the free area.
        if (designFits)
            QCOMPARE(opened->client, QSize(870, 572));
        else
            QCOMPARE(opened->frame.size(), opened->available.size());
        // A minimum larger than the free area would stop the user from shrinking the window to
        // fit.
        QVERIFY(opened->minimum.width() <= opened->available.width());
        QVERIFY(opened->minimum.height() <= opened->available.height());
    }
};

int main(int argc, char* argv[]) {
    // The child role is checked before QTest runs, so the child's arguments never reach the test
    // runner.
    if (argc == 3 && qstrcmp(argv[1], kOpenWindow) == 0) return OpenWindowAndReport(argc, argv);
    QApplication app(argc, argv);
    MainWindowSizeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window_size.moc"
