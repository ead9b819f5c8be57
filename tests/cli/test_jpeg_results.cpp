/*
 * Checks the --jpeg result modes reencode, exact and keep. It covers the notes printed for files a
 * mode cannot apply to, the settings-file key used when the option is absent, the verify check,
 * and the usage error for an unknown name. The tests tell modes apart by comparing results byte
 * for byte from two runs on identical sources, one run naming the mode explicitly. writeJpeg
 * encodes a photo with libjpeg, so the same seed gives the same source bytes in any sandbox.
 */
#include <QtTest>

#include "cli/cli_process.h"
#include "jpeg_fixtures.h"

// marquetta-batch --jpeg: the mode of JPEG results, where it comes from, and
// the note of each file it cannot apply to.
namespace {

const QStringList kStyle{"--font", "DejaVu Sans", "--text", "Blocks", "--size", "24"};

QString writeJpeg(const testutils::Sandbox& sandbox, const QString& name, int seed) {
    return sandbox.write(name, testutils::libjpegBytes(clitest::photo(200, 140, seed)));
}

QString writeBmp(const testutils::Sandbox& sandbox, const QString& name, int seed) {
    const QString path = sandbox.path(name);
    // An empty path when saving fails, which the caller checks.
    return clitest::photo(120, 90, seed).save(path, "BMP") ? path : QString();
}

QStringList noteLines(const QString& err) {
    QStringList notes;
    for (const QString& line : err.split(QLatin1Char('\n'))) {
        // Only standard-error lines containing "is re-encoded" count as notes.
        if (line.contains(QLatin1String("is re-encoded"))) notes << line;
    }
    return notes;
}

}  // namespace

class TestJpegResults : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // One note for each file the mode cannot apply to, naming it and why.
    void fallbackNotes_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("why");
        // The JPEG source gets no note for jpg or pdf output; png output notes both sources, with
        // the reason naming the format.
        QTest::newRow("jpg: only the BMP") << "jpg" << 1 << "not a JPEG";
        QTest::newRow("pdf: only the BMP") << "pdf" << 1 << "not a JPEG";
        QTest::newRow("png: every file") << "png" << 2 << "format";
    }
    void fallbackNotes() {
        QFETCH(QString, format);
        QFETCH(int, notes);
        QFETCH(QString, why);
        testutils::Sandbox sandbox;
        const QString jpeg = writeJpeg(sandbox, "photo.jpg", 1);
        const QString bmp = writeBmp(sandbox, "scan.bmp", 2);
        QVERIFY(!bmp.isEmpty());
        const clitest::Finished finished = clitest::run(
            kStyle + QStringList{"--jpeg", "exact", "--format", format, "--backup", jpeg, bmp});
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        const QStringList lines = noteLines(finished.Err);
        QCOMPARE(lines.size(), notes);
        for (const QString& line : lines) QVERIFY2(line.contains(why), qPrintable(line));
        // A single note must name the BMP, not the JPEG.
        if (notes == 1) QVERIFY(lines.first().contains(QLatin1String("scan.bmp")));
    }

    // Without --jpeg the settings file's choice applies; without that, a
    // re-encode.
    void modeComesFromTheSettingsFile_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("sameAs");
        // An absent key and an unknown name both behave like reencode; unlike --jpeg, a bad name
        // in the file is not a usage error.
        QTest::newRow("no key") << QByteArray("[Options]\n") << "reencode";
        QTest::newRow("exact") << QByteArray("[Options]\nJpegResults=exact\n") << "exact";
        QTest::newRow("keep") << QByteArray("[Options]\nJpegResults=keep\n") << "keep";
        QTest::newRow("unknown name") << QByteArray("[Options]\nJpegResults=best\n") << "reencode";
    }
    void modeComesFromTheSettingsFile() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, sameAs);
        testutils::Sandbox fromFile;
        testutils::Sandbox asked;
        const QString ini = fromFile.write("marquetta.ini", settings);
        const QString first = writeJpeg(fromFile, "photo.jpg", 3);
        // The same seed in both sandboxes, so the sources are byte-identical.
        const QString second = writeJpeg(asked, "photo.jpg", 3);
        QCOMPARE(clitest::run(kStyle + QStringList{"--settings", ini, "--backup", first}).Status,
                 0);
        // The second run names the mode; equal results show the file's key chose that same mode.
        QCOMPARE(clitest::run(kStyle +
                              QStringList{"--settings", ini, "--jpeg", sameAs, "--backup", second})
                     .Status,
                 0);
        const QByteArray result = testutils::readAll(fromFile.path("photo_wtm.jpg"));
        // A non-empty result rules out two empty reads comparing equal.
        QVERIFY(!result.isEmpty());
        QCOMPARE(result, testutils::readAll(asked.path("photo_wtm.jpg")));
    }

    // The full check of keep results, asked for on the command line or in
    // the settings file, passes and leaves the result as it is.
    void verifyLeavesTheResult_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("--verify") << QByteArray("[Options]\n") << QStringList{"--verify"};
        QTest::newRow("VerifyJpegResults=1")
            << QByteArray("[Options]\nVerifyJpegResults=1\n") << QStringList();
    }
    void verifyLeavesTheResult() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, options);
        testutils::Sandbox plain;
        testutils::Sandbox verified;
        const QString plainIni = plain.write("marquetta.ini", QByteArray("[Options]\n"));
        const QString ini = verified.write("marquetta.ini", settings);
        const QString first = writeJpeg(plain, "photo.jpg", 5);
        // Seed 5 in both; the plain run, using keep without any verify option, is the reference.
        const QString second = writeJpeg(verified, "photo.jpg", 5);
        QCOMPARE(clitest::run(kStyle + QStringList{"--settings", plainIni, "--jpeg", "keep",
                                                   "--backup", first})
                     .Status,
                 0);
        QCOMPARE(clitest::run(kStyle + options +
                              QStringList{"--settings", ini, "--jpeg", "keep", "--backup", second})
                     .Status,
                 0);
        const QByteArray result = testutils::readAll(plain.path("photo_wtm.jpg"));
        QVERIFY(!result.isEmpty());
        // Equal bytes show verification left the keep result as it was.
        QCOMPARE(result, testutils::readAll(verified.path("photo_wtm.jpg")));
    }

    void unknownModeIsAUsageError() {
        testutils::Sandbox sandbox;
        const QString jpeg = writeJpeg(sandbox, "photo.jpg", 4);
        const clitest::Finished finished =
            clitest::run(kStyle + QStringList{"--jpeg", "lossless", jpeg});
        // Status 2, with the accepted names listed.
        QCOMPARE(finished.Status, 2);
        QVERIFY2(finished.Err.contains(QLatin1String("reencode, exact, keep")),
                 qPrintable(finished.Err));
        // The source must still hold the bytes libjpegBytes gives for the same photo, so nothing
        // touched it before the refusal.
        QCOMPARE(testutils::readAll(jpeg), testutils::libjpegBytes(clitest::photo(200, 140, 4)));
    }
};

QTEST_GUILESS_MAIN(TestJpegResults)
#include "test_jpeg_results.moc"
