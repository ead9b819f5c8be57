/*
 * Checks where SaveBatchResult puts a stamped picture beside its source, and how it reports a
 * write that fails. Each data row writes a blue source into a fresh sandbox and saves a red result
 * with a format index and a backup flag. It then compares the folder's sorted file list with the
 * row's list. It also checks whether the source's bytes survived the save. The last test points
 * the save at a folder that does not exist and expects the failure to come back as a message and
 * an effect.
 */
#include <QDir>
#include <QtTest>

#include "core/batch/save_batch_result.h"
#include "core/image/picture_writers.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// The source is filled blue and the result red, so the source's bytes can only stay equal if the
// save left the source file alone.
QImage picture(QRgb colour) {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Entries are sorted by name, so each expected list is alphabetical: in the avif row "beach.avif"
// comes before "beach.jpg".
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

class TestSaveBatchResult : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void writesBesideTheSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("sourceKept");
        const QString jpg = QStringLiteral("beach.jpg");
        // Without a backup the result takes the source's base name. With a backup it gets "_wtm"
        // before the extension. The source survives in both rows because the extensions differ.
        QTest::newRow("png") << jpg << 3 << false << QStringList{"beach.jpg", "beach.png"} << true;
        QTest::newRow("png, backup")
            << jpg << 3 << true << QStringList{"beach.jpg", "beach_wtm.png"} << true;
        // Here the result's name equals the source's, so the source is replaced: the listing holds
        // one file and sourceKept is false.
        QTest::newRow("jpg over the source")
            << jpg << 0 << false << QStringList{"beach.jpg"} << false;
        QTest::newRow("jpeg writes .jpg")
            << jpg << 1 << true << QStringList{"beach.jpg", "beach_wtm.jpg"} << true;
        QTest::newRow("bmp") << jpg << 2 << true << QStringList{"beach.jpg", "beach_wtm.bmp"}
                             << true;
        // With a backup this index leaves two results beside the source, a "_wtm" .jpg and a
        // "_wtm" .pdf, for three files in all.
        QTest::newRow("pdf, backup")
            << jpg << 4 << true << QStringList{"beach.jpg", "beach_wtm.jpg", "beach_wtm.pdf"}
            << true;
        QTest::newRow("pdf keeps its source")
            << jpg << 4 << false << QStringList{"beach.jpg", "beach.pdf"} << true;
        QTest::newRow("bmp source as jpg")
            << "scan.bmp" << 0 << false << QStringList{"scan.bmp", "scan.jpg"} << true;
        QTest::newRow("webp") << jpg << 5 << false << QStringList{"beach.jpg", "beach.webp"}
                              << true;
        QTest::newRow("webp lossless, backup")
            << jpg << 6 << true << QStringList{"beach.jpg", "beach_wtm.webp"} << true;
        QTest::newRow("avif") << jpg << 7 << false << QStringList{"beach.avif", "beach.jpg"}
                              << true;
        // An index that names no format is expected to write nothing and still report no problem.
        QTest::newRow("unknown format") << jpg << 99 << false << QStringList{"beach.jpg"} << true;
    }
    void writesBesideTheSource() {
        QFETCH(QString, source);
        QFETCH(int, format);
        QFETCH(bool, backup);
        QFETCH(QStringList, files);
        QFETCH(bool, sourceKept);
        testutils::Sandbox sandbox;
        const QString path = sandbox.path(source);
        // A source ending in .bmp is written as a real BMP, so the "bmp source as jpg" row starts
        // from a genuine BMP file.
        if (source.endsWith(QStringLiteral(".bmp"))) {
            WriteBmpFile(picture(qRgb(0, 0, 255)), path);
        } else {
            WriteJpegFile(picture(qRgb(0, 0, 255)), path);
        }
        // These bytes are read before the save, because the last comparison needs the source as it
        // was.
        const QByteArray original = testutils::readAll(path);

        const BatchSaveOutcome outcome =
            SaveBatchResult(picture(qRgb(255, 0, 0)), path, {format, backup});
        // The message carries the problem's text, so a failed row shows why it failed.
        QVERIFY2(!outcome.Problem, qPrintable(outcome.Problem ? outcome.Problem->Text() : ""));
        QCOMPARE(filesIn(sandbox.path()), files);
        QCOMPARE(testutils::readAll(path) == original, sourceKept);
    }

    // The folder is missing, so the write must fail. The detail names "a.png", the result's name
    // derived from "a.jpg", and the effect lets a run carry on.
    void pngFailureComesBackAsItsMessage() {
        const BatchSaveOutcome outcome = SaveBatchResult(
            picture(qRgb(1, 2, 3)), QStringLiteral("/no/such/folder/a.jpg"), {3, false});
        QVERIFY(outcome.Problem.has_value());
        QCOMPARE(outcome.Problem->Message, QStringLiteral("Error write to PNG format."));
        QVERIFY(outcome.Problem->Detail.contains(QStringLiteral("a.png")));
        QVERIFY(outcome.Effect == FailureEffect::ShownAndRunGoesOn);
    }
};

QTEST_GUILESS_MAIN(TestSaveBatchResult)
#include "test_save_batch_result.moc"
