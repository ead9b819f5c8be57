// marquetta-batch takes PNG, TIFF, WebP, HEIC and AVIF sources only with --all-formats
// (or AllInputFormats=1 in the settings file); without it a run takes and
// refuses what it always did.

#include <QtTest>

#include "cli_process.h"
#include "more_input_fixtures.h"

using namespace moreinputs;

class TestAllFormats : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void aFolderGivesTheOtherFormatsOnlyWhenAsked_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("sources");
        // Without either choice, only the JPEG in the folder is stamped.
        QTest::newRow("plain") << QStringList() << QStringList{"a.jpg"};
        const QStringList all{"a.jpg", "b.png", "c.tif", "d.webp", "e.heic", "f.avif"};
        QTest::newRow("--all-formats") << QStringList{"--all-formats"} << all;
        // "SETTINGS" stands in the row for the path of the file that is written in the test
        // itself, holding AllInputFormats=1.
        QTest::newRow("AllInputFormats=1") << QStringList{"--settings", "SETTINGS"} << all;
    }
    void aFolderGivesTheOtherFormatsOnlyWhenAsked() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, sources);
        testutils::Sandbox sandbox;
        const QImage picture = clitest::photo(48, 32, 1);
        marquetta::WriteJpegFile(picture, sandbox.path(QStringLiteral("a.jpg")));
        sandbox.write(QStringLiteral("b.png"), QtPng(picture));
        sandbox.write(QStringLiteral("c.tif"), LibtiffBytes({picture}));
        sandbox.write(QStringLiteral("d.webp"), LibwebpBytes(picture));
        const QByteArray heic = LibheifBytes(picture, heif_compression_HEVC);
        const QByteArray avif = LibheifBytes(picture, heif_compression_AV1);
        // Skips rather than fails when libheif has no encoder for either format, since those rows
        // need both files.
        if (heic.isEmpty() || avif.isEmpty()) QSKIP("this libheif has no HEIC or AVIF encoder");
        sandbox.write(QStringLiteral("e.heic"), heic);
        sandbox.write(QStringLiteral("f.avif"), avif);
        QTemporaryDir settingsFolder;
        const QString settings = settingsFolder.filePath(QStringLiteral("marquetta.ini"));
        QFile ini(settings);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Options]\nAllInputFormats=1\n");
        ini.close();
        // Rows without the placeholder are left unchanged by replaceInStrings.
        options.replaceInStrings(QStringLiteral("SETTINGS"), settings);
        // The folder itself is the only source, so which files are taken is up to the program.
        const QString folder = sandbox.path() + QLatin1Char('/');
        const clitest::Finished finished = clitest::run(
            options + QStringList{"--font", "DejaVu Sans", "--format", "jpg", "--backup", folder});
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        for (const QString& source : sources) {
            // Each result is the source's first letter plus "_wtm.jpg", for example "d.webp" gives
            // "d_wtm.jpg". The single-letter names keep every result apart.
            const QString result = folder + source.left(1) + QStringLiteral("_wtm.jpg");
            QVERIFY2(QImage(result).size() == QSize(48, 32), qPrintable(result));
        }
        // Counting every _wtm.jpg shows that nothing else was stamped: 1 file in the plain row, 6
        // in the others.
        QCOMPARE(QDir(folder).entryList({"*_wtm.jpg"}, QDir::Files).size(), sources.size());
    }

    void aNamedPngIsRefusedWithoutTheChoice() {
        testutils::Sandbox sandbox;
        const QString png =
            sandbox.write(QStringLiteral("b.png"), QtPng(clitest::photo(16, 16, 2)));
        const clitest::Finished plain =
            clitest::run({"--font", "DejaVu Sans", "--format", "jpg", "--backup", png});
        QVERIFY(plain.Status != 0);
        // The same PNG is refused without the choice, with a message containing "only JPEG", and
        // written once --all-formats is given.
        QVERIFY2(plain.Err.contains(QStringLiteral("only JPEG")), qPrintable(plain.Err));
        const clitest::Finished all = clitest::run(
            {"--all-formats", "--font", "DejaVu Sans", "--format", "jpg", "--backup", png});
        QVERIFY2(all.Status == 0, qPrintable(all.Err));
        QVERIFY(QFileInfo::exists(sandbox.path(QStringLiteral("b_wtm.jpg"))));
    }
};

QTEST_MAIN(TestAllFormats)
#include "test_all_formats.moc"
