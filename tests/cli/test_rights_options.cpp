// marquetta-batch writes the photographer's rights and leaves out the
// location as its options or the settings file's [Rights] say, and refuses a
// value that could break the metadata before any file is written.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include "cli_process.h"
#include "metadata_fixtures.h"

using namespace metadatafixtures;

namespace {

// Builds a 160x120 JPEG whose EXIF holds a camera model and a northern GPS latitude, so the tests
// can see the location removed while other tags stay. PrepareExiv2 runs before any Exiv2 data is
// made.
QByteArray PhotoWithGps() {
    marquetta::PrepareExiv2();
    Exiv2::ExifData data;
    data["Exif.Image.Model"] = std::string("MT-1");
    data["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
    data["Exif.GPSInfo.GPSLatitude"] = std::string("38/1 42/1 30/1");
    Exiv2::Blob blob;
    // The tags are encoded as a little-endian EXIF block and added to the JPEG as a segment of its
    // own.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    const QByteArray exif(reinterpret_cast<const char*>(blob.data()),
                          static_cast<qsizetype>(blob.size()));
    return WithSegments(testutils::libjpegBytes(clitest::photo(160, 120, 3)), {ExifSegment(exif)});
}

// Runs exiftool for JSON output (-j) with keys like IFD0:Artist (-G1) and raw values (-n). It
// waits up to 30 seconds and returns the first object of the array, the one file asked about.
QJsonObject Tags(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("exiftool"),
                  {QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-n"), path});
    process.waitForFinished(30000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
}

QString Text(const QJsonObject& tags, const char* tag) {
    // toVariant().toString() turns numbers and strings alike into text. A missing tag gives an
    // empty string, which the rows use for tags that must be absent.
    return tags.value(QLatin1String(tag)).toVariant().toString();
}

}  // namespace

class TestRightsOptions : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void rightsComeFromOptionsOrSettings_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("options");
        // An empty GPS ref means the location was removed; N means it was kept.
        QTest::addColumn<QStringList>("expected");  // Artist, Copyright, terms, URL, GPS ref
        QTest::newRow("options") << QByteArray()
                                 << QStringList{"--rights-creator",   "Ann {file}",
                                                "--rights-copyright", "(c) Ann",
                                                "--rights-terms",     "Ask first",
                                                "--rights-url",       "https://example.org/r",
                                                "--remove-location"}
                                 << QStringList{"Ann a", "(c) Ann", "Ask first",
                                                "https://example.org/r", ""};
        QTest::newRow("settings file")
            << QByteArray("[Rights]\nCreator=Bo\nCopyright=(c) Bo\nRemoveLocation=1\n")
            << QStringList() << QStringList{"Bo", "(c) Bo", "", "", ""};
        QTest::newRow("an option replaces the settings' text")
            << QByteArray("[Rights]\nCreator=Bo\nCopyright=(c) Bo\n")
            << QStringList{"--rights-creator=Cy"} << QStringList{"Cy", "(c) Bo", "", "", "N"};
        QTest::newRow("none") << QByteArray() << QStringList() << QStringList{"", "", "", "", "N"};
    }
    void rightsComeFromOptionsOrSettings() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        // exiftool reads the result back, so without it the test is skipped instead of failing.
        if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
            QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(QStringLiteral("a.jpg"), PhotoWithGps());
        const QString ini = sandbox.write(QStringLiteral("marquetta.ini"), settings);
        const clitest::Finished finished = clitest::run(
            options + QStringList{"--settings", ini, "--font", "DejaVu Sans", "--backup", source});
        QVERIFY2(finished.Status == 0, qPrintable(finished.Err));
        const QJsonObject tags = Tags(sandbox.path(QStringLiteral("a_wtm.jpg")));
        QCOMPARE(Text(tags, "IFD0:Artist"), expected[0]);
        QCOMPARE(Text(tags, "IFD0:Copyright"), expected[1]);
        QCOMPARE(Text(tags, "XMP-xmpRights:UsageTerms"), expected[2]);
        QCOMPARE(Text(tags, "XMP-xmpRights:WebStatement"), expected[3]);
        QCOMPARE(Text(tags, "GPS:GPSLatitudeRef"), expected[4]);
        // The model is checked in every row, so removing the location keeps the rest of the EXIF.
        QCOMPARE(Text(tags, "IFD0:Model"), QStringLiteral("MT-1"));
    }

    void unusableValuesAreRefused_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("options");
        // Each listed part must appear in the error output, so a message names the option, or the
        // file and key, along with the reason.
        QTest::addColumn<QStringList>("told");
        QTest::newRow("a line break") << QByteArray() << QStringList{"--rights-creator", "Ann\nBo"}
                                      << QStringList{"--rights-creator", "control character"};
        QTest::newRow("too long") << QByteArray()
                                  << QStringList{"--rights-terms", QString(1025, QLatin1Char('t'))}
                                  << QStringList{"--rights-terms", "longer than 1024"};
        QTest::newRow("a tab in the settings file")
            << QByteArray("[Rights]\nUsageTerms=a\tb\n") << QStringList()
            << QStringList{"marquetta.ini", "Rights/UsageTerms", "control character"};
    }
    void unusableValuesAreRefused() {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, options);
        QFETCH(QStringList, told);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(QStringLiteral("a.jpg"), PhotoWithGps());
        const QString ini = sandbox.write(QStringLiteral("marquetta.ini"), settings);
        const clitest::Finished finished = clitest::run(
            options + QStringList{"--settings", ini, "--font", "DejaVu Sans", "--backup", source});
        // Status 2 and the absent a_wtm.jpg show the refusal came before any file was written.
        QCOMPARE(finished.Status, 2);
        for (const QString& part : told)
            QVERIFY2(finished.Err.contains(part), qPrintable(finished.Err));
        QVERIFY(!QFileInfo::exists(sandbox.path(QStringLiteral("a_wtm.jpg"))));
    }
};

QTEST_MAIN(TestRightsOptions)
#include "test_rights_options.moc"
