/*
 * Tests a command-line batch program by running it as a separate process through clitest::run and
 * checking its exit status, standard output and standard error. Most tests first build pictures,
 * links or other files in a fresh testutils::Sandbox folder. They replace placeholder words in the
 * expected arguments and messages with real sandbox paths, run the program, and compare what it
 * printed. The snapshot helper records every file's bytes before and after a run, so a test can
 * show the program wrote nothing. Each data slot ending in _data supplies rows that QtTest feeds
 * one at a time into the slot of the same name.
 */
#include <unistd.h>
#include <QStandardPaths>
#include <QtTest>

#include "cli/cli_process.h"

using namespace marquetta;

namespace {

// Folder listing with every file's bytes, to show that nothing was written.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // Keyed by file name. QMap equality compares both keys and bytes, so two snapshots match only
    // when the same names hold the same contents.
    QMap<QString, QByteArray> files;
    for (const QString& name : clitest::filesIn(folder)) {
        files.insert(name, testutils::readAll(QDir(folder).filePath(name)));
    }
    return files;
}

// Keeps the lines that begin with start, then sorts them, so a comparison does not depend on the
// order in which the program printed them. The trailing newline of the output leaves an empty last
// line, which is dropped unless start is empty.
QStringList linesStartingWith(const QString& text, const QString& start) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(start)) lines << line;
    }
    lines.sort();
    return lines;
}

}  // namespace

// QtTest runs the private slots in declaration order. A slot with a matching _data slot runs once
// per row, and each QFETCH reads that row's column of the same name.
class TestCommandLine : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        // Runs before any test, so every later run is known to start an executable; the failure
        // text is the path that was checked.
        QVERIFY2(QFileInfo(clitest::program()).isExecutable(), qPrintable(clitest::program()));
    }

    void helpAndVersion() {
        // Puts --text x ahead of --help, so the run also shows that --help still exits 0 and
        // prints usage when another option is given.
        const clitest::Finished help = clitest::run({"--text", "x", "--help"});
        QCOMPARE(help.Status, 0);
        QVERIFY(help.Out.startsWith(QStringLiteral("Usage: marquetta-batch [OPTION]... PATH...")));
        QVERIFY(help.Out.contains(QStringLiteral("marquetta-batch pdf OUT.pdf JPEG...")));
        // Option lines are matched with their leading spaces and trailing newline, so the column
        // layout of the help text is part of what is checked.
        QVERIFY(help.Out.contains(QStringLiteral(
            "  --quiet                no progress lines, only failures and the summary\n")));
        QVERIFY(help.Out.contains(
            QStringLiteral("  --text TEXT            watermark text, up to 2047 characters\n")));
        QVERIFY(
            help.Out.contains(QStringLiteral("  --size PIXELS          font size, 6 to 1024\n")));
        QVERIFY(help.Out.contains(QStringLiteral(
            "  --angle DEGREES        rotation about the top-left corner, -360 to 360\n")));
        QVERIFY(help.Out.contains(
            QStringLiteral("  --border-color #AARRGGBB  outline colour with opacity\n")));
        // Compared exactly, including the single trailing newline.
        const clitest::Finished version = clitest::run({"--version"});
        QCOMPARE(version.Status, 0);
        QCOMPARE(version.Out, QStringLiteral("marquetta-batch 1.2\n"));
    }

    // A command line that cannot be run ends with status 2, says why, and
    // writes nothing.
    void usageErrors_data() {
        // Each row is a command line that must be refused, paired with the start of the error text
        // expected after the "marquetta-batch: " prefix.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Placeholder that usageErrors replaces with the path of a real JPEG in the sandbox, so
        // every row fails only on the part it is testing.
        const QString picture = QStringLiteral("PICTURE");
        QTest::newRow("nothing to do") << QStringList() << "no picture or folder given";
        QTest::newRow("unknown option")
            << QStringList{"--colour", "red", picture} << "unknown option \"--colour\"";
        QTest::newRow("missing value") << QStringList{picture, "--text"} << "--text needs a value";
        // 2048 characters is one more than the 2047 allowed in the help text, so this is the
        // smallest text that must be refused.
        QTest::newRow("text longer than the settings file keeps")
            << QStringList{"--text", QString(2048, QLatin1Char('w')), picture}
            << "--text needs a text of at most 2047 characters, not 2048";
        QTest::newRow("quiet with a value")
            << QStringList{"--quiet=yes", picture} << "--quiet takes no value";
        QTest::newRow("size below the range")
            << QStringList{"--size", "5", picture}
            << "--size needs a whole number from 6 to 1024, not \"5\"";
        QTest::newRow("size not a number")
            << QStringList{"--size=big", picture}
            << "--size needs a whole number from 6 to 1024, not \"big\"";
        QTest::newRow("border above the range")
            << QStringList{"--border", "51", picture}
            << "--border needs a whole number from 0 to 50, not \"51\"";
        QTest::newRow("angle beyond a turn")
            << QStringList{"--angle", "361", picture}
            << "--angle needs a whole number from -360 to 360, not \"361\"";
        QTest::newRow("colour by name")
            << QStringList{"--border-color", "red", picture}
            << "--border-color needs a colour written #AARRGGBB (or #RRGGBB, opaque), not \"red\"";
        // The expected text stops early, and usageErrors only checks that the error starts with
        // it, so the rest of this message is not pinned.
        QTest::newRow("colour too short") << QStringList{"--fill-color", "#12345", picture}
                                          << "--fill-color needs a colour written #AARRGGBB";
        QTest::newRow("unknown place")
            << QStringList{"--place", "middle", picture}
            << "--place needs one of top-left, top, top-right, left, center, centre, right, "
               "bottom-left, bottom, bottom-right, not \"middle\"";
        QTest::newRow("offset with one number")
            << QStringList{"--offset", "5", picture}
            << "--offset needs two whole numbers X,Y, not \"5\"";
        QTest::newRow("unknown quality")
            << QStringList{"--quality", "best", picture}
            << "--quality needs one of low, medium, high, not \"best\"";
        QTest::newRow("unknown smoothing")
            << QStringList{"--smoothing", "soft", picture}
            << "--smoothing needs one of none, antialias, high, not \"soft\"";
        QTest::newRow("unknown format")
            << QStringList{"--format", "gif", picture}
            << "--format needs one of jpg, jpeg, bmp, png, pdf, webp, webp-lossless, avif, not "
               "\"gif\"";
        // The short form -j is reported under its long name --jobs.
        QTest::newRow("no jobs") << QStringList{"-j", "0", picture}
                                 << "--jobs needs a whole number from 1 to 1024, not \"0\"";
        QTest::newRow("seed without random placement")
            << QStringList{"--seed", "3", picture} << "--seed is for --random-placement";
        QTest::newRow("flag with a value")
            << QStringList{"--backup=yes", picture} << "--backup takes no value";
        QTest::newRow("settings file missing") << QStringList{"--settings", "MISSING", picture}
                                               << "the settings file \"MISSING\" does not exist";
        QTest::newRow("font not installed") << QStringList{"--font", "No Such Family 42", picture}
                                            << "the font \"No Such Family 42\" is not installed";
        // Gives a font together with the texture so that the texture is the input being refused;
        // only the text up to the colon is checked, not the reason after it.
        QTest::newRow("texture missing")
            << QStringList{"--font", "DejaVu Sans", "--texture", "MISSING", picture}
            << "the texture cannot be used: ";
        QTest::newRow("pdf without pictures")
            << QStringList{"pdf", "out.pdf"}
            << "pdf needs the output file and at least one JPEG file";
        // In this row and the next two, the message names the picture's path even when the output
        // was given as a hard or symbolic link to it.
        QTest::newRow("pdf over one of its pictures")
            << QStringList{"pdf", "PICTURE", "PICTURE"}
            << "the output \"PICTURE\" is also one of the pictures";
        QTest::newRow("pdf over a hard link to one of its pictures")
            << QStringList{"pdf", "LINK", "PICTURE"}
            << "the output \"PICTURE\" is also one of the pictures";
        QTest::newRow("pdf over a symbolic link to one of its pictures")
            << QStringList{"pdf", "SOFT", "PICTURE"}
            << "the output \"PICTURE\" is also one of the pictures";
        // An option placed after the pdf word is refused with a message naming pdf.
        QTest::newRow("pdf with an option") << QStringList{"pdf", "--fast", "out.pdf", picture}
                                            << "unknown option \"--fast\" for pdf";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        testutils::Sandbox sandbox;
        // Builds one real picture plus a symbolic link (soft.jpg) and a POSIX hard link (link.jpg)
        // to it. The placeholders SOFT, LINK and PICTURE stand for these three files, and ::link
        // returns 0 on success.
        WriteJpegFile(clitest::photo(64, 48, 1), sandbox.path("p.jpg"));
        QVERIFY(QFile::link(sandbox.path("p.jpg"), sandbox.path("soft.jpg")));
        QCOMPARE(::link(QFile::encodeName(sandbox.path("p.jpg")).constData(),
                        QFile::encodeName(sandbox.path("link.jpg")).constData()),
                 0);
        // Taken after the links exist, so any file the refused run creates or changes makes the
        // snapshot at the end differ.
        const QMap<QString, QByteArray> before = snapshot(sandbox.path());
        // Swaps placeholders for absolute sandbox paths. MISSING is never created, so it names a
        // file that does not exist.
        for (QString& argument : arguments) {
            argument.replace(QStringLiteral("LINK"), sandbox.path("link.jpg"));
            argument.replace(QStringLiteral("SOFT"), sandbox.path("soft.jpg"));
            argument.replace(QStringLiteral("PICTURE"), sandbox.path("p.jpg"));
            argument.replace(QStringLiteral("MISSING"), sandbox.path("missing"));
        }
        // Expected messages only name MISSING or PICTURE, so only those two are replaced here.
        message.replace(QStringLiteral("MISSING"), sandbox.path("missing"));
        message.replace(QStringLiteral("PICTURE"), sandbox.path("p.jpg"));

        const clitest::Finished finished = clitest::run(arguments);
        // Usage errors end with status 2, distinct from the status 1 the pdf failures use.
        QCOMPARE(finished.Status, 2);
        // The full error is shown when the check fails, so a wrong message can be read from the
        // test log.
        QVERIFY2(finished.Err.startsWith(QStringLiteral("marquetta-batch: ") + message),
                 qPrintable(finished.Err));
        QVERIFY(finished.Err.contains(QStringLiteral("marquetta-batch --help")));
        // The whole folder must be byte-for-byte unchanged after the refused run.
        QCOMPARE(snapshot(sandbox.path()), before);
    }

    // The dry run lists what each source would write and every file that two
    // sources would touch, and writes nothing.
    void dryRunReportsCollisions_data() {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("collisions");
        // Order matters: an earlier source claims its output first, and a later source that would
        // write the same file is skipped. In the "jpg" row a.jpg writes a.jpg in place, so a.jpeg,
        // whose result would also be a.jpg, is skipped.
        const QStringList all{"a.jpg", "a.jpeg", "x.bmp", "x.jpg", "b.jpg"};
        QTest::newRow("jpg") << all << QStringList()
                             << QStringList{"a.jpg -> a.jpg",
                                            "a.jpeg -> nothing: \"a.jpeg\" is not processed: it "
                                            "would overwrite \"a.jpg\", another source of this "
                                            "run.",
                                            "x.bmp -> nothing: \"x.bmp\" is not processed: it "
                                            "would overwrite \"x.jpg\", another source of this "
                                            "run.",
                                            "x.jpg -> x.jpg", "b.jpg -> b.jpg"}
                             << QStringList{
                                    "\"a.jpg\" would be written for \"a.jpg\" and \"a.jpeg\"",
                                    "\"x.jpg\" would be written for \"x.bmp\" and \"x.jpg\""};
        // --backup writes a new "_wtm" file in the chosen format instead of overwriting. x.bmp
        // comes before x.jpg in the list, so x.bmp keeps x_wtm.png and x.jpg is skipped.
        QTest::newRow("png with backup")
            << all << QStringList{"--format", "png", "--backup"}
            << QStringList{"a.jpg -> a_wtm.png",
                           "a.jpeg -> nothing: \"a.jpeg\" is not processed: it would overwrite "
                           "\"a_wtm.png\", the result of \"a.jpg\".",
                           "x.bmp -> x_wtm.png",
                           "x.jpg -> nothing: \"x.jpg\" is not processed: it would overwrite "
                           "\"x_wtm.png\", the result of \"x.bmp\".",
                           "b.jpg -> b_wtm.png"}
            << QStringList{"\"a_wtm.png\" would be written for \"a.jpg\" and \"a.jpeg\"",
                           "\"x_wtm.png\" would be written for \"x.bmp\" and \"x.jpg\""};
        // With pdf format each source also writes a stamped JPEG beside its PDF, so a.jpeg's JPEG
        // would be a.jpg, another source; that gives the second collision line.
        QTest::newRow("pdf: the stamped jpeg of one is the source of another")
            << QStringList{"a.jpg", "a.jpeg", "b.jpg"} << QStringList{"--format", "pdf"}
            << QStringList{"a.jpg -> a.pdf",
                           "a.jpeg -> nothing: \"a.jpeg\" is not processed: it would overwrite "
                           "\"a.pdf\", the result of \"a.jpg\".",
                           "b.jpg -> b.pdf"}
            << QStringList{"\"a.pdf\" would be written for \"a.jpg\" and \"a.jpeg\"",
                           "\"a.jpg\" would be written for \"a.jpeg\" and is the source \"a.jpg\""};
        // b.jpg's result b_wtm.jpg is itself a later source, so the earlier source is the one
        // skipped and b_wtm.jpg stamps into b_wtm_wtm.jpg.
        QTest::newRow("a result that is a later source")
            << QStringList{"b.jpg", "b_wtm.jpg"} << QStringList{"--backup"}
            << QStringList{"b.jpg -> nothing: \"b.jpg\" is not processed: it would overwrite "
                           "\"b_wtm.jpg\", another source of this run.",
                           "b_wtm.jpg -> b_wtm_wtm.jpg"}
            << QStringList{
                   "\"b_wtm.jpg\" would be written for \"b.jpg\" and is the source "
                   "\"b_wtm.jpg\""};
        // Naming the same file twice skips the second copy, yet both still appear in a collision
        // line for b.bmp.
        QTest::newRow("the same file twice")
            << QStringList{"b.jpg", "b.jpg"} << QStringList{"--format", "bmp"}
            << QStringList{"b.jpg -> b.bmp",
                           "b.jpg -> nothing: \"b.jpg\" is not processed: it is the same "
                           "picture as \"b.jpg\"."}
            << QStringList{"\"b.bmp\" would be written for \"b.jpg\" and \"b.jpg\""};
        // The symbolic link would write b.jpg, where it points, so the collision line pairs b.jpg
        // with link.jpg.
        QTest::newRow("a link writes where it points")
            << QStringList{"b.jpg", "link.jpg"} << QStringList()
            << QStringList{"b.jpg -> b.jpg",
                           "link.jpg -> nothing: \"link.jpg\" is not processed: it is the same "
                           "picture as \"b.jpg\"."}
            << QStringList{"\"b.jpg\" would be written for \"b.jpg\" and \"link.jpg\""};
        // A hard link is skipped as the same picture, but its result hard_wtm.jpg differs from
        // b_wtm.jpg, so no collision line is expected.
        QTest::newRow("a hard link is the same picture")
            << QStringList{"b.jpg", "hard.jpg"} << QStringList{"--backup"}
            << QStringList{"b.jpg -> b_wtm.jpg",
                           "hard.jpg -> nothing: \"hard.jpg\" is not processed: it is the same "
                           "picture as \"b.jpg\"."}
            << QStringList();
        // x.jpg exists in the sandbox but is not a source here, so x.bmp is refused. With one
        // source the summary reads "1 source(s), 0 collision(s)".
        QTest::newRow("a photo that is no source")
            << QStringList{"x.bmp"} << QStringList()
            << QStringList{"x.bmp -> nothing: \"x.bmp\" is not processed: it would overwrite "
                           "\"x.jpg\", an existing picture that is not its result."}
            << QStringList();
        QTest::newRow("a pdf's jpeg over a photo that is no source")
            << QStringList{"x.bmp"} << QStringList{"--format", "pdf"}
            << QStringList{"x.bmp -> nothing: \"x.bmp\" is not processed: it would overwrite "
                           "\"x.jpg\", an existing picture that is not its result."}
            << QStringList();
        // b_wtm.jpg already exists in the sandbox, but it is b.jpg's own result, so overwriting it
        // is allowed.
        QTest::newRow("its own earlier result")
            << QStringList{"b.jpg"} << QStringList{"--backup"} << QStringList{"b.jpg -> b_wtm.jpg"}
            << QStringList();
        QTest::newRow("no collision")
            << QStringList{"a.jpg", "b.jpg", "x.bmp"} << QStringList{"--format", "png"}
            << QStringList{"a.jpg -> a.png", "b.jpg -> b.png", "x.bmp -> x.png"} << QStringList();
    }
    void dryRunReportsCollisions() {
        QFETCH(QStringList, sources);
        QFETCH(QStringList, options);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, collisions);
        testutils::Sandbox sandbox;
        // Every row gets the same files, so rows can also test files that exist but are not named
        // as sources.
        for (const QString& name : QStringList{"a.jpg", "a.jpeg", "x.jpg", "b.jpg", "b_wtm.jpg"}) {
            WriteJpegFile(clitest::photo(64, 48, 1), sandbox.path(name));
        }
        WriteBmpFile(clitest::photo(64, 48, 2), sandbox.path("x.bmp"));
        // The link target is relative, so it resolves to b.jpg in the link's own folder.
        QVERIFY(QFile::link(QStringLiteral("b.jpg"), sandbox.path("link.jpg")));
        QCOMPARE(::link(QFile::encodeName(sandbox.path("b.jpg")).constData(),
                        QFile::encodeName(sandbox.path("hard.jpg")).constData()),
                 0);
        const QMap<QString, QByteArray> before = snapshot(sandbox.path());
        // The folder with its trailing slash is removed from the output below, so the expected
        // lines can use bare file names.
        const QString folder = sandbox.path() + QLatin1Char('/');
        QStringList arguments = options;
        arguments << "--font"
                  << "DejaVu Sans"
                  << "--dry-run";
        for (const QString& source : sources) arguments << folder + source;

        const clitest::Finished finished = clitest::run(arguments);
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        QString out = finished.Out;
        out.replace(folder, QString());
        QStringList expected;
        for (const QString& line : writes) expected << line;
        // Only the first writes.size() lines are compared in order: one line per source in the
        // order given. Collision and summary lines after them are checked separately.
        QCOMPARE(out.split(QLatin1Char('\n')).mid(0, writes.size()), expected);
        QStringList collisionLines;
        for (const QString& line : collisions)
            collisionLines << QStringLiteral("collision: ") + line;
        collisionLines.sort();
        QCOMPARE(linesStartingWith(out, QStringLiteral("collision: ")), collisionLines);
        // The counts come from the row itself, so the "jpg" row expects "5 source(s), 2
        // collision(s); nothing written.".
        QVERIFY(out.contains(QStringLiteral("%1 source(s), %2 collision(s); nothing written.")
                                 .arg(sources.size())
                                 .arg(collisions.size())));
        QCOMPARE(snapshot(sandbox.path()), before);
    }

    // A folder stands for the pictures directly in it, by the masks of
    // "Add folder ...": subfolders and other files are left out.
    void aFolderStandsForItsPictures() {
        testutils::Sandbox sandbox;
        // A subfolder whose name matches a picture mask must still be left out.
        QDir(sandbox.path()).mkdir(QStringLiteral("sub.jpg"));
        // An upper-case extension still counts as a picture, and its result gets the lower-case
        // png extension.
        WriteJpegFile(clitest::photo(64, 48, 1), sandbox.path("one.JPG"));
        // A hidden file that matches a mask is included.
        WriteJpegFile(clitest::photo(64, 48, 2), sandbox.path(".hidden.jpeg"));
        WriteBmpFile(clitest::photo(64, 48, 3), sandbox.path("three.bmp"));
        // A file matching no picture mask is left out.
        sandbox.write(QStringLiteral("notes.txt"), QByteArray("text"));
        const clitest::Finished finished = clitest::run(
            {"--font", "DejaVu Sans", "--dry-run", "--format", "png", sandbox.path() + "/"});
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        const QString folder = sandbox.path() + QLatin1Char('/');
        // Only lines starting with the folder path are taken, which excludes the summary. Sorting
        // puts ".hidden.jpeg" first, because '.' sorts before letters.
        QCOMPARE(linesStartingWith(finished.Out, folder),
                 (QStringList{folder + ".hidden.jpeg -> " + folder + ".hidden.png",
                              folder + "one.JPG -> " + folder + "one.png",
                              folder + "three.bmp -> " + folder + "three.png"}));
    }

    // pdf writes one page per JPEG through the PDF writer and turns its result
    // code into a message and an exit status.
    void pdfSubcommand_data() {
        QTest::addColumn<QStringList>("jpegs");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // FOLDER stands for the sandbox path and is replaced before the message is compared.
        QTest::newRow("three pages")
            << QStringList{"a.jpg", "b.jpg", "c.jpg"} << "out.pdf" << 0
            << "PDF creation completed! \"FOLDER/out.pdf\" holds 3 page(s).";
        // The BMP sits between two good JPEGs, so the run must fail even after a page has been
        // read, and leave no output file.
        QTest::newRow("a picture that is no JPEG")
            << QStringList{"a.jpg", "s.bmp", "c.jpg"} << "out.pdf" << 1
            << "Problem with insertion image! \"FOLDER/s.bmp\" is not a readable baseline or "
               "progressive JPEG with 3 or 4 colour components; nothing was written.";
        QTest::newRow("a picture that does not exist")
            << QStringList{"a.jpg", "missing.jpg"} << "new.pdf" << 1
            << "Problem with insertion image! \"FOLDER/missing.jpg\" does not exist; nothing was "
               "written.";
        QTest::newRow("only a picture that does not exist")
            << QStringList{"missing.jpg"} << "new.pdf" << 1
            << "Problem with insertion image! \"FOLDER/missing.jpg\" does not exist; nothing was "
               "written.";
        // The output's folder does not exist, so the PDF cannot be created.
        QTest::newRow("output in a missing folder")
            << QStringList{"a.jpg"} << "missing/out.pdf" << 1
            << "Impossible sort files! \"FOLDER/missing/out.pdf\" cannot be created.";
    }
    void pdfSubcommand() {
        QFETCH(QStringList, jpegs);
        QFETCH(QString, output);
        QFETCH(int, status);
        QFETCH(QString, message);
        testutils::Sandbox sandbox;
        // Landscape, portrait and wide pictures, so pages of different shapes go into the same
        // PDF.
        WriteJpegFile(clitest::photo(120, 90, 1), sandbox.path("a.jpg"));
        WriteJpegFile(clitest::photo(90, 120, 2), sandbox.path("b.jpg"));
        WriteJpegFile(clitest::photo(200, 100, 3), sandbox.path("c.jpg"));
        WriteBmpFile(clitest::photo(20, 20, 4), sandbox.path("s.bmp"));
        // The output path comes right after the pdf word, then the pictures in page order.
        QStringList arguments{"pdf", sandbox.path(output)};
        for (const QString& jpeg : jpegs) arguments << sandbox.path(jpeg);

        const clitest::Finished finished = clitest::run(arguments);
        QCOMPARE(finished.Status, status);
        message.replace(QStringLiteral("FOLDER"), sandbox.path());
        // Success is reported on standard output and failure on standard error, each as exactly
        // one line.
        QCOMPARE(status == 0 ? finished.Out : finished.Err, message + QLatin1Char('\n'));
        // The output must exist after a success and must not exist after a failure, so a failed
        // run leaves no partial PDF.
        QCOMPARE(QFileInfo::exists(sandbox.path(output)), status == 0);
        if (status != 0) return;

        // The test fails rather than skips when qpdf is not on the path.
        const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
        QVERIFY2(!qpdf.isEmpty(), "qpdf is needed to check the PDF");
        QProcess check;
        // qpdf --check exits with a non-zero code when the file's structure is broken; its report
        // is shown on failure.
        check.start(qpdf, {"--check", sandbox.path(output)});
        // Waits up to 60 seconds for qpdf to finish.
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        QProcess pages;
        pages.start(qpdf, {"--show-npages", sandbox.path(output)});
        QVERIFY(pages.waitForFinished(60000));
        // --show-npages prints the page count, which must equal the number of JPEGs given: one
        // page each.
        QCOMPARE(pages.readAllStandardOutput().trimmed(), QByteArray::number(jpegs.size()));
    }
};

// Runs the tests under a QCoreApplication with no GUI. The moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
