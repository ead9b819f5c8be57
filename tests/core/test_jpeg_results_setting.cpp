/*
 * Checks that ReadJpegResults and WriteJpegResults keep the JPEG results mode under the Options
 * section of an IniFile. read builds a settings file from each row's content, or leaves it absent,
 * and compares the mode it reads. writesAndReadsBack writes each mode in turn over a file that
 * holds another key, then reads it back through a fresh IniFile, so the check is on the file
 * rather than on the object's memory.
 */
#include <QtTest>

#include "core/settings/ini_file.h"
#include "core/settings/jpeg_results_setting.h"
#include "testutils.h"

using namespace marquetta;

// "JPEG results" in the settings file: stored by name, re-encode unless the
// file names another mode.
class TestJpegResultsSetting : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void read_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<JpegResults>("mode");
        QTest::newRow("no file") << QByteArray() << JpegResults::Reencode;
        QTest::newRow("no key") << QByteArray("[Options]\nKeepMetadata=1\n")
                                << JpegResults::Reencode;
        QTest::newRow("exact") << QByteArray("[Options]\nJpegResults=exact\n")
                               << JpegResults::Exact;
        QTest::newRow("keep, any case")
            << QByteArray("[Options]\nJpegResults=Keep\n") << JpegResults::KeepQuality;
        // Only a mode's name counts: a number reads as the default.
        QTest::newRow("a number") << QByteArray("[Options]\nJpegResults=1\n")
                                  << JpegResults::Reencode;
        QTest::newRow("another section")
            << QByteArray("[Style]\nJpegResults=exact\n") << JpegResults::Reencode;
    }
    void read() {
        QFETCH(QByteArray, content);
        QFETCH(JpegResults, mode);
        testutils::Sandbox sandbox;
        // An empty row gives only the path, so the file is never created.
        const QString path = content.isEmpty() ? sandbox.path("marquetta.ini")
                                               : sandbox.write("marquetta.ini", content);
        QCOMPARE(ReadJpegResults(IniFile(path)), mode);
    }

    void writesAndReadsBack() {
        testutils::Sandbox sandbox;
        const QString path = sandbox.write("marquetta.ini", "[Options]\nKeepMetadata=0\n");
        for (JpegResults mode :
             {JpegResults::Exact, JpegResults::KeepQuality, JpegResults::Reencode}) {
            IniFile settings(path);
            // A falsy result from WriteJpegResults means the write succeeded.
            QVERIFY(!WriteJpegResults(settings, mode));
            QCOMPARE(ReadJpegResults(IniFile(path)), mode);
        }
        // The other key survives every write, and the last mode written is stored by its lowercase
        // name.
        QVERIFY(testutils::readAll(path).contains("KeepMetadata=0"));
        QVERIFY(testutils::readAll(path).contains("JpegResults=reencode"));
    }
};

QTEST_GUILESS_MAIN(TestJpegResultsSetting)
#include "test_jpeg_results_setting.moc"
