/*
 * Checks marquetta-batch against the window's own batch step. Each case runs the program on
 * sources in one sandbox and repeats load, render and write in this process on identical sources
 * in another, then compares both folders byte for byte. The data rows tie settings-file keys and
 * options to the WatermarkStyle and RenderSettings they must produce, each written as an Adjust
 * applied to startStyle. Other tests cover the kept font and sameness across job counts with
 * random placement and colliding outputs. They also cover the removal of stale temporary files,
 * reporting failures, and stopping on SIGINT.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QFontDatabase>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <functional>

#include "cli/cli_process.h"
#include "core/errors.h"
#include "core/watermark/font_list.h"
#include "core/watermark/random_placement.h"
#include "core/watermark/texture_file.h"

using namespace marquetta;

using Adjust = std::function<void(WatermarkStyle&, RenderSettings&)>;
// Registering the std::function lets it be a QTest data column.
Q_DECLARE_METATYPE(Adjust)

namespace {

// The format column indexes this list, for example 3 gives "png" and 7 gives "avif". The same
// index goes to stampInProcess as BatchOptions' format, so this order has to follow the numbering
// SaveBatchResult takes.
const QStringList kFormatNames{"jpg", "jpeg", "bmp", "png", "pdf", "webp", "webp-lossless", "avif"};

void writeSources(const testutils::Sandbox& sandbox) {
    // Fixed sizes and seeds give both sandboxes identical sources, one JPEG and one BMP.
    WriteJpegFile(clitest::photo(320, 240, 1), sandbox.path(QStringLiteral("a.jpg")));
    WriteBmpFile(clitest::photo(180, 140, 2), sandbox.path(QStringLiteral("s.bmp")));
}

QStringList batchArguments(const QString& settings, const QStringList& options, int format,
                           bool backup) {
    QStringList arguments{"--settings",  settings,   "--font",
                          "DejaVu Sans", "--format", kFormatNames[format]};
    if (backup) arguments << QStringLiteral("--backup");
    // Options follow the fixed arguments, and the caller adds the source paths after them.
    return arguments + options;
}

// The message the core gives for a picture that cannot be loaded.
QString loadFailure(const QString& path) {
    const Result<QImage> loaded = LoadPicture(path);
    // Empty when the file loads. Otherwise it is the exact message the run's FAILED lines must
    // repeat.
    return loaded ? QString() : loaded.Problem().Message;
}

}  // namespace

class TestBatchOutput : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        // Every expectation names DejaVu Sans, so without it both sides would render with some
        // substitute and the comparison would prove little.
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
        QVERIFY2(QFileInfo(clitest::program()).isExecutable(), qPrintable(clitest::program()));
        texture_ = shared_.path(QStringLiteral("texture.png"));
        // Written once into shared_, which lives as long as the test object, so every row can name
        // it.
        QVERIFY(clitest::photo(24, 24, 3).save(texture_));
    }

    // The command writes, byte for byte, what the window's batch step writes
    // for the style the settings file and the options describe.
    void equalsTheWindowsBatchStep_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<Adjust>("adjust");

        // An empty settings file and no options: the start style, format 0 (jpg), no backup.
        QTest::newRow("start values, jpg over the source")
            << QByteArray() << QStringList() << 0 << false << Adjust([](auto&, auto&) {});
        QTest::newRow("settings file, png")
            << QByteArray(
                   "[Options]\nEdtString=Stamped\nUDFontSize=0x20\nUDBorderSize=7\n"
                   "UDBorderAlpha=300\nUDBorderRed=10\nUDInnerAlpha=128\nUDInnerGreen=0\n"
                   "SpinEdit6=15\nSpinEdit1=10\nSpinEdit5=-5\nSpinEdit2=1\n")
            << QStringList() << 3 << false << Adjust([](WatermarkStyle& s, RenderSettings& r) {
                   s.WatermarkText = QStringLiteral("Stamped");
                   // UDFontSize=0x20 reads as 32, so the reader takes a hex prefix.
                   s.FontSize = 32;
                   s.BorderSize = 7;
                   // UDBorderAlpha=300 still leaves alpha at 255, and UDBorderRed=10 replaces only
                   // the red part of the start border colour.
                   s.BorderColor = MakeArgb(255, 10, 51, 142);
                   s.InnerColor = MakeArgb(128, 170, 0, 227);
                   // SpinEdit2=1 ends up in the background's red part.
                   s.BackgroundColor = MakeArgb(255, 1, 255, 255);
                   // SpinEdit6, SpinEdit1 and SpinEdit5 give the angle, OffsetX and OffsetY.
                   r.Angle = 15;
                   r.OffsetX = 10;
                   r.OffsetY = -5;
               });
        QTest::newRow("values that are no numbers read as the window reads them")
            << QByteArray(
                   "[Options]\nUDFontSize=big\nUDBorderSize=\nSpinEdit6=x\nCheckBox1=1\n"
                   "CheckBox2=maybe\nSpinEdit1=7\nSpinEdit5=9\n")
            << QStringList() << 3 << true << Adjust([](WatermarkStyle& s, RenderSettings& r) {
                   // The non-number "big" gives size 6, the empty UDBorderSize gives 5, and
                   // SpinEdit6=x gives angle 5. CheckBox2=maybe turns mouse placement on, while
                   // CheckBox1=1 changes nothing that is compared here.
                   s.FontSize = 6;
                   s.BorderSize = 5;
                   r.Angle = 5;
                   r.MousePlacement = true;
                   r.OffsetX = 7;
                   r.OffsetY = 9;
               });
        QTest::newRow("angle beyond a turn, mouse placement, bmp with backup")
            << QByteArray(
                   "[options]\nSpinEdit6=400\nCheckBox2=1\nSpinEdit1=12\nSpinEdit5=20\n"
                   "UDFontSize=40\n")
            << QStringList() << 2 << true << Adjust([](WatermarkStyle& s, RenderSettings& r) {
                   // The lower-case section name "[options]" is still read. SpinEdit6=400 leaves
                   // the angle at its default, since no angle is set here.
                   s.FontSize = 40;
                   r.MousePlacement = true;
                   r.OffsetX = 12;
                   r.OffsetY = 20;
               });
        QTest::newRow("options override the file")
            << QByteArray(
                   "[Options]\nEdtString=FromFile\nUDFontSize=40\nSpinEdit6=10\n"
                   "CheckBox2=1\nUDBorderSize=9\n")
            << QStringList{"--text",         "From options", "--size",       "50",
                           "--angle",        "-20",          "--border",     "3",
                           "--border-color", "#80102030",    "--fill-color", "#C0405060",
                           "--offset",       "5,-7",         "--place",      "bottom-right",
                           "--quality",      "low",          "--smoothing",  "none"}
            << 1 << true << Adjust([](WatermarkStyle& s, RenderSettings& r) {
                   // The file's text, size, angle and border all give way to the options. Its
                   // CheckBox2=1 does not show either: MousePlacement keeps its default beside
                   // --place.
                   s.WatermarkText = QStringLiteral("From options");
                   s.FontSize = 50;
                   s.BorderSize = 3;
                   // "#80102030" reads as alpha 0x80, then red, green and blue.
                   s.BorderColor = MakeArgb(0x80, 0x10, 0x20, 0x30);
                   s.InnerColor = MakeArgb(0xC0, 0x40, 0x50, 0x60);
                   // --quality low gives HighSpeed and --smoothing none gives SmoothingModeNone.
                   s.RenderQuality = CompositingQualityHighSpeed;
                   s.RenderSmoothing = SmoothingModeNone;
                   r.Angle = -20;
                   r.OffsetX = 5;
                   r.OffsetY = -7;
                   // bottom-right sets both alignments to Far.
                   r.HorzPlacement = StringAlignmentFar;
                   r.VertPlacement = StringAlignmentFar;
               });
        QTest::newRow("texture, medium quality, pdf")
            << QByteArray() << QStringList{"--texture",   texture_, "--quality", "medium",
                                           "--smoothing", "high",   "--place",   "top"}
            << 4 << false << Adjust([this](WatermarkStyle& s, RenderSettings& r) {
                   s.RenderQuality = CompositingQualityAssumeLinear;
                   s.RenderSmoothing = SmoothingModeHighQuality;
                   r.TextureFileName = texture_;
                   // The texture expected is decoded from the same file, and "top" sets only the
                   // vertical alignment to Near.
                   r.Texture = *DecodeTextureFile(texture_);
                   r.VertPlacement = StringAlignmentNear;
               });
        QTest::newRow("relative size, turned about the text, shadow, bmp")
            << QByteArray()
            << QStringList{"--relative-size",
                           "37.5",
                           "--rotate-about",
                           "text",
                           "--angle",
                           "-15",
                           "--place",
                           "bottom-right",
                           "--offset",
                           "-2,-3",
                           "--shadow",
                           "--shadow-offset",
                           "6,-4",
                           "--shadow-blur",
                           "7",
                           "--shadow-color",
                           "#A0203040"}
            << 2 << true << Adjust([](WatermarkStyle&, RenderSettings& r) {
                   r.Angle = -15;
                   r.HorzPlacement = StringAlignmentFar;
                   r.VertPlacement = StringAlignmentFar;
                   r.OffsetX = -2;
                   r.OffsetY = -3;
                   r.Effects.RelativeSizePercent = 37.5;
                   // "--rotate-about text" sets RotateAboutText, and the shadow colour string is
                   // expected as the raw value 0xA0203040.
                   r.Effects.RotateAboutText = true;
                   r.Effects.Shadow = true;
                   r.Effects.ShadowOffsetX = 6;
                   r.Effects.ShadowOffsetY = -4;
                   r.Effects.ShadowBlur = 7;
                   r.Effects.ShadowColor = 0xA0203040u;
               });
        QTest::newRow("tiled, turned, no stagger, png")
            << QByteArray()
            << QStringList{"--tile", "--tile-gap", "80", "--tile-stagger", "off", "--angle",
                           "30",     "--size",     "24", "--shadow"}
            << 3 << true << Adjust([](WatermarkStyle& s, RenderSettings& r) {
                   s.FontSize = 24;
                   r.Angle = 30;
                   r.Effects.Tiled = true;
                   r.Effects.TileGapPercent = 80;
                   // "--tile-stagger off" clears TileStagger. The row's --shadow with no further
                   // shadow options expects only Shadow to be set.
                   r.Effects.TileStagger = false;
                   r.Effects.Shadow = true;
               });
        QTest::newRow("switched off again")
            << QByteArray() << QStringList{"--tile",      "--shadow",       "--no-tile",
                                           "--no-shadow", "--rotate-about", "corner"}
            << 0 << true << Adjust([](auto&, auto&) {});
        QTest::newRow("kept cell, quality, smoothing and texture, png")
            << QByteArray(
                   "[Options]\nCheckBox3=1\nHorzPlacement=2\nVertPlacement=0\n"
                   "RenderQuality=1\nRenderSmoothing=1\nTextureFile=" +
                   QFile::encodeName(texture_) + "\n")
            << QStringList() << 3 << false << Adjust([this](WatermarkStyle& s, RenderSettings& r) {
                   s.RenderQuality = CompositingQualityHighSpeed;
                   s.RenderSmoothing = SmoothingModeNone;
                   r.HorzPlacement = StringAlignmentFar;
                   r.VertPlacement = StringAlignmentNear;
                   r.TextureFileName = texture_;
                   r.Texture = *DecodeTextureFile(texture_);
               });
        QTest::newRow("kept texture that is gone gives the solid fill")
            << QByteArray("[Options]\nCheckBox3=1\nTextureFile=" +
                          QFile::encodeName(shared_.path(QStringLiteral("gone.png"))) + "\n")
            << QStringList() << 0 << true << Adjust([](auto&, auto&) {});
        QTest::newRow("kept texture of an unchecked box is not used")
            << QByteArray("[Options]\nCheckBox3=0\nTextureFile=" + QFile::encodeName(texture_) +
                          "\n")
            << QStringList() << 0 << true << Adjust([](auto&, auto&) {});
        QTest::newRow("options override the kept keys")
            << QByteArray(
                   "[Options]\nHorzPlacement=2\nVertPlacement=2\nRenderQuality=1\n"
                   "RenderSmoothing=3\n")
            << QStringList{"--place", "top-left", "--quality", "medium", "--smoothing", "antialias"}
            << 3 << false << Adjust([](WatermarkStyle& s, RenderSettings& r) {
                   // antialias is the start smoothing, so only the quality and placement differ
                   // from startStyle.
                   s.RenderQuality = CompositingQualityAssumeLinear;
                   r.HorzPlacement = StringAlignmentNear;
                   r.VertPlacement = StringAlignmentNear;
               });
        QTest::newRow("kept values no window offers read as missing")
            << QByteArray(
                   "[Options]\nHorzPlacement=3\nVertPlacement=0\nRenderQuality=0\n"
                   "RenderSmoothing=x\nTextureFile=\n")
            << QStringList() << 3 << false << Adjust([](auto&, auto&) {});
        // The last three rows test only the output formats, with index 5 for webp, 6 for
        // webp-lossless and 7 for avif.
        QTest::newRow("webp") << QByteArray() << QStringList() << 5 << false
                              << Adjust([](auto&, auto&) {});
        QTest::newRow("webp lossless, backup")
            << QByteArray() << QStringList() << 6 << true << Adjust([](auto&, auto&) {});
        QTest::newRow("avif") << QByteArray() << QStringList() << 7 << false
                              << Adjust([](auto&, auto&) {});
    }
    void equalsTheWindowsBatchStep() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, options);
        QFETCH(int, format);
        QFETCH(bool, backup);
        QFETCH(Adjust, adjust);
        testutils::Sandbox command;
        testutils::Sandbox window;
        // The settings file lives in its own sandbox, so it never shows up in the folders being
        // compared.
        testutils::Sandbox settings;
        writeSources(command);
        writeSources(window);
        // Even an empty row is written, so --settings always names a real file and no user
        // settings reach the run.
        const QString iniFile = settings.write(QStringLiteral("marquetta.ini"), ini);

        const clitest::Finished finished =
            clitest::run(batchArguments(iniFile, options, format, backup)
                         << command.path("a.jpg") << command.path("s.bmp"));
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));

        WatermarkStyle style = clitest::startStyle();
        RenderSettings render;
        // The expectation is startStyle and default RenderSettings, changed only by the row's
        // Adjust.
        adjust(style, render);
        clitest::stampInProcess(window.path("a.jpg"), style, render, format, backup);
        clitest::stampInProcess(window.path("s.bmp"), style, render, format, backup);
        // The sources are compared too, so a result written over its source and any backup must
        // match as well.
        clitest::compareFolders(command.path(), window.path());
    }

    // Without --font the settings' font is used when it is installed, else
    // the window's choice; --font still wins.
    void keptFontIsUsedWithoutTheOption_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("font");
        QTest::newRow("kept font") << QByteArray("[Options]\nFontName=liberation serif\n")
                                   << QStringList() << "Liberation Serif";
        QTest::newRow("kept font not installed")
            << QByteArray("[Options]\nFontName=No Such Family\n") << QStringList()
            << PreferredFontName(InstalledFontNames());
        QTest::newRow("option over the kept font")
            << QByteArray("[Options]\nFontName=Liberation Serif\n")
            << QStringList{"--font", "DejaVu Sans"} << "DejaVu Sans";
    }
    void keptFontIsUsedWithoutTheOption() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, options);
        QFETCH(QString, font);
        // The first and third rows need this family.
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Liberation Serif")));
        testutils::Sandbox command;
        testutils::Sandbox window;
        testutils::Sandbox settings;
        writeSources(command);
        writeSources(window);
        const QString iniFile = settings.write(QStringLiteral("marquetta.ini"), ini);
        const clitest::Finished finished =
            clitest::run(QStringList{"--settings", iniFile, "--format", "png"}
                         << options << command.path("a.jpg"));
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        WatermarkStyle style = clitest::startStyle();
        style.FontName = font;
        // Default RenderSettings with format 3 (png) and no backup, matching "--format png" and no
        // --backup.
        clitest::stampInProcess(window.path("a.jpg"), style, RenderSettings(), 3, false);
        clitest::compareFolders(command.path(), window.path());
    }

    // Random placements are drawn per file in input order, every group of
    // sources that share a file runs in input order, and of the sources that
    // would write one file only the first is stamped, so any number of jobs
    // writes what one job writes.
    void anyNumberOfJobsWritesWhatOneJobWrites_data() {
        QTest::addColumn<int>("jobs");
        QTest::newRow("1 job") << 1;
        QTest::newRow("2 jobs") << 2;
        QTest::newRow("4 jobs") << 4;
    }
    void anyNumberOfJobsWritesWhatOneJobWrites() {
        QFETCH(int, jobs);
        // a.jpg and a.jpeg both write a.jpg: the first is stamped and the
        // second refused, whatever the order the jobs reach them in. x.bmp
        // would write x.jpg, a source right after it, so x.bmp is refused and
        // x.jpg stamped. The first of each pair is large, so that a second
        // job left free to take the small one would finish it first.
        const QStringList names{"p1.jpg", "x.bmp",  "x.jpg",  "p2.jpg", "a.jpg",
                                "a.jpeg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg"};
        // The first of each colliding pair is large, so a second job would finish the small one
        // first.
        const QStringList large{"x.bmp", "a.jpg"};
        testutils::Sandbox command;
        testutils::Sandbox window;
        for (const testutils::Sandbox* sandbox : {&command, &window}) {
            for (int i = 0; i < names.size(); ++i) {
                const QImage picture = large.contains(names[i])
                                           ? clitest::photo(1600, 1200, i)
                                           : clitest::photo(200 + 40 * i, 150 + 10 * i, i);
                if (names[i].endsWith(QStringLiteral(".bmp"))) {
                    WriteBmpFile(picture, sandbox->path(names[i]));
                } else {
                    WriteJpegFile(picture, sandbox->path(names[i]));
                }
            }
        }
        QStringList arguments{"--settings",
                              command.path("none.ini"),
                              "--font",
                              "DejaVu Sans",
                              "--text",
                              "Order",
                              "--size",
                              "40",
                              "--random-placement",
                              "--seed",
                              "42",
                              "--jobs",
                              QString::number(jobs)};
        // An empty settings file, so nothing kept from elsewhere affects the run.
        QFile(command.path("none.ini")).open(QIODevice::WriteOnly);
        for (const QString& name : names) arguments << command.path(name);
        const clitest::Finished finished = clitest::run(arguments);
        // Status 1 because two sources are refused.
        QVERIFY2(finished.Status == 1, qPrintable(finished.Err));
        // a.jpg is named as a file that more than one source would write.
        QVERIFY2(finished.Err.contains(
                     QStringLiteral("\"%1\" would be written for").arg(command.path("a.jpg"))),
                 qPrintable(finished.Err));
        const QStringList refused{"x.bmp", "a.jpeg"};
        for (const QString& name : refused) {
            QVERIFY2(finished.Err.contains(QStringLiteral("\"%1\" is not processed: it would "
                                                          "overwrite")
                                               .arg(command.path(name))),
                     qPrintable(finished.Err));
        }

        // Mirrors the empty none.ini, so the two folders can compare equal.
        QFile(window.path("none.ini")).open(QIODevice::WriteOnly);
        WatermarkStyle style = clitest::startStyle();
        style.WatermarkText = QStringLiteral("Order");
        style.FontSize = 40;
        // The same seed as --seed 42.
        SeededRandom random(42);
        for (const QString& name : names) {
            // Drawn before the refused check, so a refused source still uses up its placement, as
            // the program draws one per file in input order.
            const Placement placement = DrawRandomPlacement(random);
            if (refused.contains(name)) continue;
            RenderSettings render;
            render.HorzPlacement = placement.Horz;
            render.VertPlacement = placement.Vert;
            // Format 0 with no backup matches a run that was given neither --format nor --backup.
            clitest::stampInProcess(window.path(name), style, render, 0, false);
        }
        clitest::compareFolders(command.path(), window.path());
    }

    // A run clears what killed runs left in the folders it writes: our own
    // temporary files that no live writer holds, nothing else.
    void staleTemporaryFilesOfKilledRunsAreRemoved() {
        testutils::Sandbox sandbox;
        WriteJpegFile(clitest::photo(64, 48, 1), sandbox.path("a.jpg"));
        // The first two have the dot, name, random part and ".tmp" form and must go. keep.tmp has
        // another form and must stay.
        const QStringList names{".a_wtm.jpg.Ab3dEf9H.tmp", ".b.jpg.Zz000000.tmp", "keep.tmp"};
        for (const QString& name : names) sandbox.write(name, "left over");
        const QString fresh = sandbox.write(".c.jpg.Qq111111.tmp", "still being written");
        // The exclusive flock held here stands for a live writer, and the run must leave its file
        // alone.
        const int writer = ::open(QFile::encodeName(fresh).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(writer != -1 && ::flock(writer, LOCK_EX | LOCK_NB) == 0);
        const auto release = qScopeGuard([writer] { ::close(writer); });
        // Only the three files in names are made two days old. fresh keeps its current time and is
        // held by the lock.
        const auto old = QDateTime::currentDateTime().addDays(-2);
        for (const QString& name : names) {
            QFile file(sandbox.path(name));
            // setFileTime needs the file open.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const clitest::Finished finished =
            clitest::run({"--font", "DejaVu Sans", "--backup", "--settings",
                          sandbox.write("none.ini", ""), sandbox.path("a.jpg")});
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        QVERIFY(!QFileInfo::exists(sandbox.path(names[0])));
        QVERIFY(!QFileInfo::exists(sandbox.path(names[1])));
        QVERIFY(QFileInfo::exists(sandbox.path("keep.tmp")));
        QVERIFY(QFileInfo::exists(fresh));
    }

    // A headless run over many files reports each failure and goes on.
    void failuresAreReportedAndTheRunGoesOn() {
        testutils::Sandbox command;
        testutils::Sandbox window;
        const QStringList good{"good1.jpg", "good2.bmp", "good3.jpg"};
        for (const testutils::Sandbox* sandbox : {&command, &window}) {
            WriteJpegFile(clitest::photo(300, 200, 1), sandbox->path(good[0]));
            WriteBmpFile(clitest::photo(250, 200, 2), sandbox->path(good[1]));
            WriteJpegFile(clitest::photo(200, 300, 3), sandbox->path(good[2]));
        }
        command.write(QStringLiteral("none.ini"), QByteArray());
        const QByteArray jpeg = testutils::readAll(command.path(good[0]));
        // Keeps a real JPEG's first two bytes and adds 200 filler bytes, so the file starts like a
        // JPEG but cannot be decoded.
        command.write(QStringLiteral("damaged.jpg"), jpeg.left(2) + QByteArray(200, '\x5a'));
        command.write(QStringLiteral("notes.txt"), QByteArray("not a picture"));
        // A damaged file, a file that was never written, and one that is no picture.
        const QStringList failing{command.path("damaged.jpg"), command.path("missing.jpg"),
                                  command.path("notes.txt")};

        const clitest::Finished finished =
            clitest::run({"--settings", command.path("none.ini"), "--font", "DejaVu Sans",
                          "--format", "png", "--jobs", "2", command.path(good[0]), failing[0],
                          command.path(good[1]), failing[1], failing[2], command.path(good[2])});
        // Status 1 when some files fail, even though the run went on.
        QCOMPARE(finished.Status, 1);
        for (const QString& path : failing) {
            // The expected message comes from LoadPicture itself, so only its shape is fixed: it
            // names the file, and the run prints it after "FAILED <path>: ".
            const QString message = loadFailure(path);
            QVERIFY(message.contains(QFileInfo(path).fileName()));
            QVERIFY2(finished.Err.contains(QStringLiteral("FAILED %1: %2").arg(path, message)),
                     qPrintable(finished.Err));
        }
        // Six sources: the three good ones written and the three failing ones counted.
        QVERIFY2(finished.Err.contains(QStringLiteral("3 of 6 file(s) written, 3 failed")),
                 qPrintable(finished.Err));

        for (const QString& name : good) {
            clitest::stampInProcess(window.path(name), clitest::startStyle(), {}, 3, false);
        }
        // The failing inputs and the settings file are removed, so the comparison covers the good
        // sources and their results.
        QFile::remove(command.path("damaged.jpg"));
        QFile::remove(command.path("notes.txt"));
        QFile::remove(command.path("none.ini"));
        clitest::compareFolders(command.path(), window.path());
    }

    // Ctrl-C ends the run after the files in hand: every file written is
    // whole, nothing temporary is left, and the summary counts what was done.
    void ctrlCStopsAfterTheFilesInHand() {
        testutils::Sandbox sandbox;
        testutils::Sandbox settings;
        QStringList arguments{"--settings", settings.write("none.ini", QByteArray()),
                              "--font",     "DejaVu Sans",
                              "--backup",   "--jobs",
                              "2"};
        QStringList sources;
        // Sixty large sources keep the run busy when the signal arrives.
        for (int i = 0; i < 60; ++i) {
            // Two-digit names, for example i = 5 gives "p05.jpg".
            const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            WriteJpegFile(clitest::photo(1000, 750, i), sandbox.path(name));
            sources << name;
            arguments << sandbox.path(name);
        }
        QProcess process;
        process.setReadChannel(QProcess::StandardError);
        process.start(clitest::program(), arguments);
        QVERIFY(process.waitForStarted());
        QByteArray err;
        // Reads stderr until the first progress line "[1/60]", so the signal is sent only after
        // work has started.
        while (!err.contains("[1/60]") && process.waitForReadyRead(60000)) {
            err += process.readAllStandardError();
        }
        QVERIFY2(err.contains("[1/60]"), err.constData());
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(120000));
        err += process.readAllStandardError();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Ends with code 130 and a normal exit: the program handles SIGINT and ends itself rather
        // than dying from it.
        QCOMPARE(process.exitCode(), 130);

        QStringList written;
        for (const QString& name : clitest::filesIn(sandbox.path())) {
            if (sources.contains(name)) continue;
            // Every file that is not a source must be a whole result, a _wtm.jpg that loads at the
            // full 1000×750.
            QVERIFY2(name.endsWith(QStringLiteral("_wtm.jpg")), qPrintable(name));
            QCOMPARE(LoadPicture(sandbox.path(name))->size(), QSize(1000, 750));
            written << name;
        }
        // Fewer than 60 results shows that the stop cut the run short.
        QVERIFY(written.size() < 60);
        // The summary's counts must agree with the files actually found.
        QVERIFY2(err.contains(
                     QStringLiteral("Stopped: %1 of 60 file(s) written, 0 failed, %2 not processed")
                         .arg(written.size())
                         .arg(60 - written.size())
                         .toLocal8Bit()),
                 err.constData());
    }

  private:
    // Lives as long as the test object, so the texture in it serves every row.
    testutils::Sandbox shared_;
    QString texture_;
};

QTEST_MAIN(TestBatchOutput)
#include "test_batch_output.moc"
