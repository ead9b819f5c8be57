// marquetta-batch --resize WxH, --long-edge N and --no-resize: results shrunk
// before the mark is drawn, the settings file's Resize when no option is
// given, and a value that is no size refused before anything is written.

#include <QtTest>

#include "cli/command_line.h"
#include "cli_process.h"

using namespace marquetta;

// Declaring both types lets addColumn and QFETCH carry them as row data.
Q_DECLARE_METATYPE(ResizeChoice)
Q_DECLARE_METATYPE(std::optional<ResizeChoice>)

namespace {

// A whole ResizeChoice is compared, so Fit sets the long edge to 2048 and Edge sets width and
// height to 2048, and parsing must leave the fields its mode does not use at these values for the
// rows to match.
ResizeChoice Fit(int width, int height) {
    return {ResizeMode::FitWithin, width, height, 2048};
}
ResizeChoice Edge(int length) {
    return {ResizeMode::LongEdge, 2048, 2048, length};
}

}  // namespace

class TestResizeOptions : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void sizesAreRead_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<ResizeChoice>>("resize");
        // An empty optional means no resize option was given. That differs from --no-resize below,
        // which yields a present but default-constructed ResizeChoice.
        QTest::newRow("not given") << QStringList{"p.jpg"} << std::optional<ResizeChoice>();
        QTest::newRow("fit") << QStringList{"--resize", "1600x1200", "p.jpg"}
                             << std::optional(Fit(1600, 1200));
        QTest::newRow("fit, capital X, inline")
            << QStringList{"--resize=800X600", "p.jpg"} << std::optional(Fit(800, 600));
        QTest::newRow("long edge")
            << QStringList{"p.jpg", "--long-edge", "2048"} << std::optional(Edge(2048));
        // 1 and 100000 are the accepted bounds for both options.
        QTest::newRow("the smallest")
            << QStringList{"--resize", "1x1", "p.jpg"} << std::optional(Fit(1, 1));
        QTest::newRow("the largest")
            << QStringList{"--long-edge", "100000", "p.jpg"} << std::optional(Edge(100000));
        QTest::newRow("no resize")
            << QStringList{"--no-resize", "p.jpg"} << std::optional(ResizeChoice());
    }
    void sizesAreRead() {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<ResizeChoice>, resize);
        QCOMPARE(ParseCommandLine(arguments).Batch.Resize, resize);
    }

    void badValuesAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Each message ends with the value as typed, in quotes, so the user sees what was refused.
        const QString fit =
            "--resize needs WIDTHxHEIGHT, each a whole number of pixels from 1 "
            "to 100000, not ";
        QTest::newRow("one number") << QStringList{"--resize", "2048"} << fit + "\"2048\"";
        QTest::newRow("zero") << QStringList{"--resize", "0x600"} << fit + "\"0x600\"";
        QTest::newRow("negative") << QStringList{"--resize", "800x-6"} << fit + "\"800x-6\"";
        QTest::newRow("too large") << QStringList{"--resize", "100001x5"} << fit + "\"100001x5\"";
        // A number too large for an int gets the same message as any other bad size.
        QTest::newRow("beyond int")
            << QStringList{"--resize", "99999999999x5"} << fit + "\"99999999999x5\"";
        QTest::newRow("words") << QStringList{"--resize", "big"} << fit + "\"big\"";
        QTest::newRow("long edge zero")
            << QStringList{"--long-edge", "0"}
            << "--long-edge needs a whole number from 1 to 100000, not \"0\"";
        QTest::newRow("long edge fraction")
            << QStringList{"--long-edge", "20.5"}
            << "--long-edge needs a whole number from 1 to 100000, not \"20.5\"";
        // --long-edge= gives an empty value, quoted as "".
        QTest::newRow("long edge empty")
            << QStringList{"--long-edge="}
            << "--long-edge needs a whole number from 1 to 100000, not \"\"";
        // With two sizes, the message names the later option.
        QTest::newRow("two sizes") << QStringList{"--resize", "8x8", "--long-edge", "9"}
                                   << "--long-edge: only one size is taken";
        QTest::newRow("a size and none") << QStringList{"--no-resize", "--long-edge", "9"}
                                         << "--no-resize and a size exclude each other";
    }
    void badValuesAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        try {
            // p.jpg is appended so that every row has a source and only the size can be at fault.
            // Reaching QFAIL means no UsageError was thrown.
            ParseCommandLine(arguments + QStringList{"p.jpg"});
            QFAIL("accepted");
        } catch (const UsageError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // The program itself: the option, the settings file's keys, and the
    // option over them; a refused size writes nothing.
    void theProgramShrinksItsResults_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QSize>("size");
        // The source is 300x200. --long-edge 150 halves it to 150x100. --resize 200x50 scales by
        // the smaller of 200/300 and 50/200, which is 0.25, giving 75x50. Settings fit 60x60 scale
        // by 0.2 to 60x40, and --long-edge 90 gives 90x60.
        QTest::newRow("off") << QStringList() << QByteArray() << QSize(300, 200);
        QTest::newRow("--long-edge")
            << QStringList{"--long-edge", "150"} << QByteArray() << QSize(150, 100);
        QTest::newRow("--resize") << QStringList{"--resize", "200x50"} << QByteArray()
                                  << QSize(75, 50);
        // A box larger than the photo leaves it at 300x200.
        QTest::newRow("never enlarged")
            << QStringList{"--resize", "3000x3000"} << QByteArray() << QSize(300, 200);
        QTest::newRow("settings file")
            << QStringList() << QByteArray("Resize=fit\nResizeWidth=60\nResizeHeight=60\n")
            << QSize(60, 40);
        QTest::newRow("settings' mode off keeps the size")
            << QStringList() << QByteArray("Resize=off\nResizeWidth=60\nResizeHeight=60\n")
            << QSize(300, 200);
        // --no-resize beats a settings file that asks for a size, just as --long-edge 90 beats its
        // 30 in the next row.
        QTest::newRow("--no-resize over the settings")
            << QStringList{"--no-resize"} << QByteArray("Resize=long-edge\nResizeLongEdge=30\n")
            << QSize(300, 200);
        QTest::newRow("an option over the settings")
            << QStringList{"--long-edge", "90"}
            << QByteArray("Resize=long-edge\nResizeLongEdge=30\n") << QSize(90, 60);
    }
    void theProgramShrinksItsResults() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, settings);
        QFETCH(QSize, size);
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        QVERIFY(!WriteJpegFile(clitest::photo(300, 200, 3), source));
        // The row's keys go under [Options]. A row without keys still gets a file holding only
        // that header, so every run reads an ini.
        const QString ini = sandbox.write(QStringLiteral("style.ini"), "[Options]\n" + settings);
        // With --backup the result is read from a_wtm.jpg.
        const clitest::Finished finished =
            clitest::run(options + QStringList{"--settings", ini, "--font", "DejaVu Sans",
                                               "--backup", "--jpeg", "exact", source});
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        QCOMPARE(QImage(sandbox.path(QStringLiteral("a_wtm.jpg"))).size(), size);
        // A shrunk JPEG cannot keep its blocks: told once, for the file.
        QCOMPARE(finished.Err.count(QStringLiteral("is re-encoded: the result is shrunk")),
                 size == QSize(300, 200) ? 0 : 1);
    }

    void theProgramRefusesABadSize() {
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        QVERIFY(!WriteJpegFile(clitest::photo(30, 20, 3), source));
        const clitest::Finished finished =
            clitest::run({"--resize", "20x", "--font", "DejaVu Sans", "--backup", source});
        QCOMPARE(finished.Status, 2);
        QVERIFY2(finished.Err.contains(QStringLiteral("--resize needs WIDTHxHEIGHT")),
                 qPrintable(finished.Err));
        QVERIFY(!QFile::exists(sandbox.path(QStringLiteral("a_wtm.jpg"))));
    }
};

QTEST_GUILESS_MAIN(TestResizeOptions)
#include "test_resize_options.moc"
