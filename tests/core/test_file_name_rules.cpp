/*
 * Table-driven checks of the file name helpers. ExtractFileExt takes the extension from the last
 * dot in the name part only, keeping case, and ChangeFileExt swaps that extension or appends one.
 * ExtractFileName returns the part after the last separator.
 */
#include <QtTest>

#include "core/image/file_name_rules.h"

using namespace marquetta;

class TestFileNameRules : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void extensionAndReplacement_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("asJpg");
        QTest::newRow("plain") << "/p/beach.jpg"
                               << ".jpg"
                               << "/p/beach.jpg";
        QTest::newRow("typed png") << "/p/result.png"
                                   << ".png"
                                   << "/p/result.jpg";
        QTest::newRow("no extension") << "/p/result"
                                      << ""
                                      << "/p/result.jpg";
        // The dot sits in the folder, before the last '/', so the name has no extension and ".jpg"
        // is appended.
        QTest::newRow("dot in folder") << "/p/my.pictures/result"
                                       << ""
                                       << "/p/my.pictures/result.jpg";
        QTest::newRow("last dot wins") << "/p/a.b.jpeg"
                                       << ".jpeg"
                                       << "/p/a.b.jpg";
        // Extraction keeps the capitals, but replacement puts the given ".jpg" in place of ".JPG".
        QTest::newRow("capitals kept") << "/p/BEACH.JPG"
                                       << ".JPG"
                                       << "/p/BEACH.jpg";
        // The whole name ".jpg" counts as the extension, so changing it to ".jpg" leaves
        // "/p/.jpg".
        QTest::newRow("hidden file") << "/p/.jpg"
                                     << ".jpg"
                                     << "/p/.jpg";
        // A lone trailing dot is an extension of "." and is replaced whole, not kept before the
        // new one.
        QTest::newRow("trailing dot") << "/p/name."
                                      << "."
                                      << "/p/name.jpg";
        QTest::newRow("relative") << "scan"
                                  << ""
                                  << "scan.jpg";
    }
    void extensionAndReplacement() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, asJpg);
        QCOMPARE(ExtractFileExt(name), extension);
        QCOMPARE(ChangeFileExt(name, QStringLiteral(".jpg")), asJpg);
    }
    void fileNamePart() {
        QCOMPARE(ExtractFileName(QStringLiteral("/home/u/beach.jpg")), QStringLiteral("beach.jpg"));
        QCOMPARE(ExtractFileName(QStringLiteral("beach.jpg")), QStringLiteral("beach.jpg"));
        // A path ending in a separator has an empty name part.
        QCOMPARE(ExtractFileName(QStringLiteral("/home/u/")), QString());
    }
};

// The helpers only handle strings, so no application object is made.
QTEST_APPLESS_MAIN(TestFileNameRules)
#include "test_file_name_rules.moc"
