/*
 * Checks the batch rules that need no rendering. It covers the output names built from a source
 * path, format index and backup choice, the size text FormatFileSize gives for byte counts in a
 * locale, and QueryFileSize on files, folders and missing paths, including sizes past 32 bits. It
 * also checks which folder entries ScanFolder adds and in what order. Most cases are data-driven,
 * pairing a _data slot with the slot that fetches its rows.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>

#include "core/batch/batch_output_names.h"
#include "core/batch/folder_scan.h"
#include "core/batch/output_formats.h"
#include "testutils.h"

using namespace marquetta;

class TestBatchRules : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void outputNames_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("intermediate");
        const int jpg = int(BatchFormat::Jpg), jpeg = int(BatchFormat::Jpeg);
        const int bmp = int(BatchFormat::Bmp), png = int(BatchFormat::Png);
        const int pdf = int(BatchFormat::Pdf);
        const QString beach = QStringLiteral("/Pics/beach.jpg");
        const QString backup = QStringLiteral("/Pics/beach_wtm.jpg");
        // Without backup the base name is the source itself; the result swaps in the format's
        // extension.
        QTest::newRow("png") << beach << png << false << beach << "/Pics/beach.png"
                             << "";
        QTest::newRow("png, backup") << beach << png << true << backup << "/Pics/beach_wtm.png"
                                     << "";
        // jpg without backup writes over the source itself.
        QTest::newRow("jpg over the source") << beach << jpg << false << beach << beach << "";
        QTest::newRow("jpg, backup") << beach << jpg << true << backup << backup << "";
        // Both JPEG formats write the .jpg extension.
        QTest::newRow("jpeg writes .jpg")
            << "/Pics/beach.jpeg" << jpeg << false << "/Pics/beach.jpeg" << beach << "";
        QTest::newRow("jpeg, backup")
            << "/Pics/beach.jpeg" << jpeg << true << "/Pics/beach_wtm.jpeg" << backup << "";
        QTest::newRow("bmp") << beach << bmp << false << beach << "/Pics/beach.bmp"
                             << "";
        QTest::newRow("bmp, backup") << beach << bmp << true << backup << "/Pics/beach_wtm.bmp"
                                     << "";
        // The pdf's intermediate JPEG always takes the base name.
        QTest::newRow("pdf, backup")
            << beach << pdf << true << backup << "/Pics/beach_wtm.pdf" << backup;
        QTest::newRow("pdf: its JPEG is the source's name")
            << beach << pdf << false << beach << "/Pics/beach.pdf" << beach;
        QTest::newRow("bmp source as jpg")
            << "/Pics/beach.bmp" << jpg << false << "/Pics/beach.bmp" << beach << "";
        // With no extension, _wtm is appended to the whole name.
        QTest::newRow("no extension, backup") << "/Pics/scan" << jpg << true << "/Pics/scan_wtm"
                                              << "/Pics/scan_wtm.jpg"
                                              << "";
        QTest::newRow("no extension") << "/Pics/scan" << jpg << false << "/Pics/scan"
                                      << "/Pics/scan.jpg"
                                      << "";
        // The dot in the folder name is not taken as an extension.
        QTest::newRow("dot in a folder name")
            << "/my.pics/scan" << png << true << "/my.pics/scan_wtm"
            << "/my.pics/scan_wtm.png"
            << "";
        // Every backup adds another _wtm, even to a name that already ends in one.
        QTest::newRow("backup of a backup") << backup << jpg << true << "/Pics/beach_wtm_wtm.jpg"
                                            << "/Pics/beach_wtm_wtm.jpg"
                                            << "";
        // The base keeps the source's upper-case extension, while the result takes the format's
        // lower-case one.
        QTest::newRow("capital extension")
            << "/Pics/BEACH.JPG" << jpg << true << "/Pics/BEACH_wtm.JPG"
            << "/Pics/BEACH_wtm.jpg"
            << "";
    }
    void outputNames() {
        QFETCH(QString, source);
        QFETCH(int, format);
        QFETCH(bool, backup);
        QFETCH(QString, base);
        QFETCH(QString, result);
        QFETCH(QString, intermediate);
        QCOMPARE(BatchBaseName(source, backup), base);
        const std::optional<BatchOutputs> outputs = BatchOutputNames(source, format, backup);
        QVERIFY(outputs.has_value());
        QCOMPARE(outputs->result, result);
        QCOMPARE(outputs->intermediateJpeg, intermediate);
    }

    void unknownFormatWritesNothing() {
        const int pastTheLast = static_cast<int>(OutputFormats().size());
        // Negative, one past the last, and far out of range all give no names.
        for (const int index : {-1, pastTheLast, 100}) {
            QVERIFY(!BatchOutputNames(QStringLiteral("/Pics/beach.jpg"), index, true).has_value());
        }
    }

    void sizeTexts_data() {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const QLocale c = QLocale::c();
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("0") << 0.0 << c << "0 bytes";
        QTest::newRow("999") << 999.0 << c << "999 bytes";
        // The unit switches at powers of 1000 but divides by powers of 1024: 1000 / 1024 ≈ 0.98
        // rounds to 1 Kb.
        QTest::newRow("1000") << 1000.0 << c << "1 Kb";
        QTest::newRow("1023") << 1023.0 << c << "1 Kb";
        QTest::newRow("1.5 Kb rounds up") << 1536.0 << c << "2 Kb";
        // Halves round up: 2560 / 1024 = 2.5 gives 3.
        QTest::newRow("2.5 Kb rounds up") << 2560.0 << c << "3 Kb";
        // 99999 / 1024 ≈ 97.7 gives 98 Kb; from 100000 the text is in Mb with two decimals: 100000
        // / 1048576 ≈ 0.095 gives 0.10.
        QTest::newRow("99999") << 99999.0 << c << "98 Kb";
        QTest::newRow("100000") << 100000.0 << c << "0.10 Mb";
        QTest::newRow("10^9 - 1") << 999999999.0 << c << "953.67 Mb";
        // 10^9 / 2^30 ≈ 0.931 gives 0.93 Gb.
        QTest::newRow("10^9") << 1e9 << c << "0.93 Gb";
        QTest::newRow("2 GiB") << 2147483648.0 << c << "2.00 Gb";
        QTest::newRow("10^12") << 1e12 << c << "0.91 Tb";
        QTest::newRow("10^15 - 1") << 1e15 - 1 << c << "909.49 Tb";
        // From 10^15 up the text is just "0".
        QTest::newRow("10^15") << 1e15 << c << "0";
        QTest::newRow("10^18") << 1e18 << c << "0";
        // Negative counts stay in bytes, with grouping.
        QTest::newRow("-1") << -1.0 << c << "-1 bytes";
        QTest::newRow("grouping") << -123456.0 << c << "-123,456 bytes";
        QTest::newRow("12 significant digits")
            << -1234567890123456.0 << c << "-1,234,567,890,120,000 bytes";
        QTest::newRow("de 0") << 0.0 << de << "0 bytes";
        QTest::newRow("de 1023") << 1023.0 << de << "1 Kb";
        // The German locale gives a decimal comma and dot grouping.
        QTest::newRow("de 100000") << 100000.0 << de << "0,10 Mb";
        QTest::newRow("de 10^9 - 1") << 999999999.0 << de << "953,67 Mb";
        QTest::newRow("de 10^15 - 1") << 1e15 - 1 << de << "909,49 Tb";
        QTest::newRow("de -1") << -1.0 << de << "-1 bytes";
        QTest::newRow("de grouping") << -123456.0 << de << "-123.456 bytes";
    }
    void sizeTexts() {
        QFETCH(double, bytes);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(FormatFileSize(bytes, locale), text);
    }

    void sizeTextUsesTheUsersLocale() {
        const QLocale saved;
        // The saved default is restored before comparing, so a failed compare cannot leave the
        // German default for later tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Without a locale argument, the default locale applies.
        const QString text = FormatFileSize(100000);
        QLocale::setDefault(saved);
        QCOMPARE(text, QStringLiteral("0,10 Mb"));
    }

    void fileSizes() {
        testutils::Sandbox sandbox;
        QCOMPARE(QueryFileSize(sandbox.write(QStringLiteral("a.jpg"), QByteArray(1234, 'x'))),
                 qint64(1234));
        QCOMPARE(QueryFileSize(sandbox.write(QStringLiteral("empty.jpg"), QByteArray())),
                 qint64(0));
        // Missing, empty and below-a-file paths all give -1, while a folder gives 0.
        QCOMPARE(QueryFileSize(sandbox.path(QStringLiteral("gone.jpg"))), qint64(-1));
        QCOMPARE(QueryFileSize(QString()), qint64(-1));
        QCOMPARE(QueryFileSize(sandbox.path(QStringLiteral("a.jpg/below"))), qint64(-1));
        QCOMPARE(QueryFileSize(sandbox.path()), qint64(0));
    }

    void fileOfMoreThan2GiB() {
        testutils::Sandbox sandbox;
        QFile file(sandbox.path(QStringLiteral("huge.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 3 GiB + 5 does not fit 32 bits; it is shown as 3.00 Gb.
        const qint64 size = (qint64(3) << 30) + 5;  // sparse: no real disk space needed
        if (!file.resize(size)) QSKIP("this file system cannot hold a sparse 3 GiB file");
        file.close();
        QCOMPARE(QueryFileSize(file.fileName()), size);
        QCOMPARE(FormatFileSize(double(QueryFileSize(file.fileName())), QLocale::c()),
                 QStringLiteral("3.00 Gb"));
    }

    void folderScan() {
        testutils::Sandbox sandbox;
        // In the order the scan gives: by name without regard to case, and
        // of two names that differ only in case the upper-case one first.
        const QStringList pictures{QStringLiteral(".hidden.jpg"), QStringLiteral("A.jpg"),
                                   QStringLiteral("a.jpg"),       QStringLiteral("B.JPG"),
                                   QStringLiteral("c.Jpeg"),      QStringLiteral("d.bmp"),
                                   QStringLiteral("e.BMP"),       QStringLiteral("link.jpg")};
        // Shuffled on purpose. Only JPEG and BMP extensions match, in any case; .jpe, .png, .gif,
        // a bare "jpg", names without an extension, subfolders and a folder named photos.jpg are
        // left out.
        for (const char* name : {"e.BMP", "a.jpg", "B.JPG", "d.bmp", "A.jpg", "c.Jpeg",
                                 ".hidden.jpg", "f.jpe", "g.png", "h.gif", "i.jpg.png", "jpg",
                                 "noext", "sub/inner.jpg", "photos.jpg/inner.jpg"}) {
            const QString path = sandbox.path(QString::fromLatin1(name));
            // Creates the parent folders of the nested names.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(!sandbox.write(QString::fromLatin1(name), "picture").isEmpty());
        }
        QVERIFY(QFile::link(sandbox.path(QStringLiteral("a.jpg")),
                            sandbox.path(QStringLiteral("link.jpg"))));
        // A dangling link and a FIFO carry picture extensions, yet neither appears in the expected
        // list.
        QVERIFY(QFile::link(sandbox.path(QStringLiteral("gone")),
                            sandbox.path(QStringLiteral("dangling.jpg"))));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(sandbox.path(QStringLiteral("fifo.jpg"))).constData(), 0600),
            0);

        // With or without a trailing slash, the added paths come out the same, with one separator.
        for (const QString& folder : {sandbox.path(), sandbox.path() + QLatin1Char('/')}) {
            // What the list held before stays in front, unsorted with the rest.
            QStringList files{QStringLiteral("/zz/kept.jpg")};
            ScanFolder(folder, files, PictureInputs::JpegAndBmp);
            QCOMPARE(files.takeFirst(), QStringLiteral("/zz/kept.jpg"));
            QStringList expected;
            for (const QString& name : pictures)
                expected << sandbox.path() + QLatin1Char('/') + name;
            QCOMPARE(files, expected);
        }
    }

    void scanOfAMissingFolderAddsNothing() {
        testutils::Sandbox sandbox;
        QStringList files;
        ScanFolder(sandbox.path(QStringLiteral("missing")), files, PictureInputs::JpegAndBmp);
        // A path to a plain file is not scanned as a folder and adds nothing.
        ScanFolder(sandbox.write(QStringLiteral("plain.jpg"), "x"), files,
                   PictureInputs::JpegAndBmp);
        QVERIFY(files.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBatchRules)
#include "test_batch_rules.moc"
