/*
 * Checks the functions that export a picture as JPEG, PNG, BMP or PDF, using the flat 64 × 48
 * picture from stamped(). Each test writes into a fresh Sandbox and afterwards lists its files
 * with filesIn, so any stray file shows up. PDF tests also compare the marquetta-*.jpg files in
 * the temporary folder before and after, and run the external qpdf --check on the result.
 * ExportPdf's boolean picks the interactive or the batch form, and ExportPdfFrom takes the JPEG
 * writer as a callback so a test can look at the disk while that JPEG exists. PNG and PDF result
 * messages are checked against fixed texts.
 */
#include <sys/stat.h>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include "core/errors.h"
#include "core/export/picture_exports.h"
#include "core/image/picture_writers.h"
#include "core/pdf/jpeg_to_pdf.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// One flat colour, so lossy JPEG stays within a tolerance of 3 and lossless formats compare
// exactly.
QImage stamped() {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 40));
    return picture;
}

QStringList filesIn(const QString& folder) {
    // Includes hidden files and sorts by name, so comparisons with fixed lists are stable and
    // leftover dot files count.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList temporaryJpegs() {
    // Names matching marquetta-*.jpg in the system temporary folder; tests compare this list
    // before and after an export.
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("marquetta-*.jpg")}, QDir::Files, QDir::Name);
}

int qpdfCheck(const QString& pdf) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    // -1 when qpdf does not finish within 30 seconds, which includes failing to start; otherwise
    // its exit code, 0 when the check passes.
    if (!qpdf.waitForFinished(30000)) return -1;
    return qpdf.exitCode();
}

}  // namespace

class TestPictureExports : public QObject {
    Q_OBJECT
    testutils::OwnTemporaryFolder temporaryFolder_;

  private Q_SLOTS:
    void writersUseTheirOwnExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("typed png, jpeg wanted") << "result.png"
                                                << "result.jpg";
        QTest::newRow("no extension") << "result"
                                      << "result.jpg";
        QTest::newRow("dot in the folder") << "my.pictures/result"
                                           << "my.pictures/result.jpg";
        QTest::newRow("jpeg becomes jpg") << "photo.jpeg"
                                          << "photo.jpg";
    }
    void writersUseTheirOwnExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        testutils::Sandbox sandbox;
        // A folder with a dot in its name, so only the last path part may be read as carrying an
        // extension.
        QDir(sandbox.path()).mkdir(QStringLiteral("my.pictures"));
        // A typed extension is replaced by .jpg, or .jpg is added when there is none.
        ExportJpeg(stamped(), sandbox.path(typed));
        QVERIFY(QFile::exists(sandbox.path(written)));
        QVERIFY(testutils::maxChannelDifference(QImage(sandbox.path(written)), stamped()) <= 3);
    }

    void pngAndBmpRoundTrip() {
        testutils::Sandbox sandbox;
        // ExportPng writes a.png although a.jpg is given. PNG and BMP are lossless, so after
        // conversion to RGB32 each picture must equal the original.
        QVERIFY(ExportPng(stamped(), sandbox.path("a.jpg")).Written);
        QCOMPARE(QImage(sandbox.path("a.png")).convertToFormat(QImage::Format_RGB32), stamped());
        ExportBmp(stamped(), sandbox.path("b"));
        QCOMPARE(QImage(sandbox.path("b.bmp")).convertToFormat(QImage::Format_RGB32), stamped());
    }

    void pngFailureNamesTheFile() {
        testutils::Sandbox sandbox;
        // The missing folder makes the write fail, and Detail must still name out.png.
        const ExportOutcome outcome = ExportPng(stamped(), sandbox.path("missing/out.png"));
        QVERIFY(!outcome.Written);
        QVERIFY2(outcome.Detail.contains(QStringLiteral("out.png")), qPrintable(outcome.Detail));
        QCOMPARE(PngFailureMessage().Text, QStringLiteral("Error write to PNG format."));
    }

    void interactivePdfLeavesOnlyThePdf() {
        testutils::Sandbox sandbox;
        const QStringList before = temporaryJpegs();
        // false selects the interactive form. The .jpg in the name gives way to .pdf, and the JPEG
        // made for embedding must leave no file in the sandbox or in the temporary folder.
        const Result<PdfExportOutcome> outcome =
            ExportPdf(stamped(), sandbox.path("doc.jpg"), false);
        QCOMPARE(outcome->ResultCode, kPdfWritten);
        QCOMPARE(filesIn(sandbox.path()), QStringList{QStringLiteral("doc.pdf")});
        QCOMPARE(temporaryJpegs(), before);
        QCOMPARE(qpdfCheck(sandbox.path("doc.pdf")), 0);
        QCOMPARE(PdfResultMessage(outcome->ResultCode, false)->Text,
                 QStringLiteral("PDF creation completed!"));
    }

    void batchPdfKeepsItsJpegBeside() {
        testutils::Sandbox sandbox;
        // In the batch form the JPEG stays beside the PDF under the same base name, and success
        // produces no message.
        const Result<PdfExportOutcome> outcome =
            ExportPdf(stamped(), sandbox.path("beach_wtm.jpg"), true);
        QCOMPARE(outcome->ResultCode, kPdfWritten);
        QCOMPARE(filesIn(sandbox.path()),
                 QStringList({QStringLiteral("beach_wtm.jpg"), QStringLiteral("beach_wtm.pdf")}));
        QVERIFY(!PdfResultMessage(outcome->ResultCode, true).has_value());
    }

    void batchPdfNeverOverwritesItsSourcePhoto() {
        testutils::Sandbox sandbox;
        const QString source = sandbox.write("beach.jpg", QByteArray("original photo bytes"));
        // The source, passed as the fourth argument, has the very name the batch JPEG would take,
        // yet its bytes must remain untouched.
        const Result<PdfExportOutcome> outcome = ExportPdf(stamped(), source, true, source);
        QCOMPARE(outcome->ResultCode, kPdfWritten);
        QCOMPARE(testutils::readAll(source), QByteArray("original photo bytes"));
        QCOMPARE(filesIn(sandbox.path()),
                 QStringList({QStringLiteral("beach.jpg"), QStringLiteral("beach.pdf")}));
        QCOMPARE(qpdfCheck(sandbox.path("beach.pdf")), 0);
    }

    // The JPEG a PDF only embeds never has a name, neither while it is
    // written nor while the PDF is: a process killed at any moment leaves
    // nothing of it in the temporary folder or beside the source.
    void anEmbeddedJpegNeverHasAName_data() {
        QTest::addColumn<bool>("batchForm");
        QTest::newRow("interactive") << false;
        QTest::newRow("batch, in place of the source") << true;
    }
    void anEmbeddedJpegNeverHasAName() {
        QFETCH(bool, batchForm);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write("beach.jpg", QByteArray("original photo bytes"));
        QStringList namedWhileWritten;
        // Starts at 1, so a failed stat and a file that still has a directory entry both fail the
        // check for 0 links.
        nlink_t links = 1;
        // While the JPEG exists, the callback records every file name in the temporary folder and
        // the sandbox, and the link count of the file at jpegName.
        const Result<PdfExportOutcome> outcome = ExportPdfFrom(
            [&](const QString& jpegName, const LinkPolicy&) {
                const std::optional<Failure> failure = WriteJpegFile(stamped(), jpegName);
                namedWhileWritten = filesIn(QDir::tempPath()) + filesIn(sandbox.path());
                struct stat st {};
                if (::stat(QFile::encodeName(jpegName).constData(), &st) == 0) links = st.st_nlink;
                return failure;
            },
            source, batchForm, batchForm ? source : QString());
        QCOMPARE(outcome->ResultCode, kPdfWritten);
        // Only the source is listed while the JPEG is written, so the JPEG appears under no entry
        // of either folder.
        QCOMPARE(namedWhileWritten, QStringList{QStringLiteral("beach.jpg")});
        QCOMPARE(links, nlink_t{0});
        QCOMPARE(filesIn(QDir::tempPath()), QStringList());
        QCOMPARE(filesIn(sandbox.path()),
                 QStringList({QStringLiteral("beach.jpg"), QStringLiteral("beach.pdf")}));
        QCOMPARE(testutils::readAll(source), QByteArray("original photo bytes"));
        QCOMPARE(qpdfCheck(sandbox.path("beach.pdf")), 0);
    }

    void pdfIntoAMissingFolderReportsAndCleansUp() {
        testutils::Sandbox sandbox;
        const QStringList before = temporaryJpegs();
        const Result<PdfExportOutcome> outcome =
            ExportPdf(stamped(), sandbox.path("no/doc"), false);
        // .pdf is appended to no/doc. The failure comes back as a result code inside a successful
        // Result, with Detail naming the PDF.
        QCOMPARE(outcome->ResultCode, kPdfCannotCreate);
        QVERIFY(outcome->Detail.contains(QStringLiteral("doc.pdf")));
        QCOMPARE(temporaryJpegs(), before);
    }

    void batchPdfWhoseJpegCannotBeWrittenFailsWithTheJpeg() {
        testutils::Sandbox sandbox;
        const Result<PdfExportOutcome> outcome = ExportPdf(stamped(), sandbox.path("no/doc"), true);
        // In the batch form the JPEG fails first and gives a failed Result naming no/doc.jpg, and
        // no PDF exists afterwards.
        QVERIFY(!outcome);
        QVERIFY2(outcome.Problem().Message.startsWith(
                     QStringLiteral("Cannot write \"%1\": ").arg(sandbox.path("no/doc.jpg"))),
                 qPrintable(outcome.Problem().Message));
        QVERIFY(!QFileInfo::exists(sandbox.path("no/doc.pdf")));
    }

    void pdfMessages_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("write failed") << kPdfWriteFailed << "Error write to PDF!";
        QTest::newRow("cannot create") << kPdfCannotCreate << "Impossible sort files!";
        QTest::newRow("bad picture") << 0 << "Problem with insertion image!";
    }
    void pdfMessages() {
        QFETCH(int, code);
        QFETCH(QString, text);
        // Error texts read the same in both forms; code 0 is the bad-picture case.
        for (bool batch : {false, true}) {
            const auto message = PdfResultMessage(code, batch);
            QVERIFY(message.has_value());
            QCOMPARE(message->Kind, MessageKind::Error);
            QCOMPARE(message->Text, text);
        }
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication without a GUI before running the slots.
QTEST_GUILESS_MAIN(TestPictureExports)
#include "test_picture_exports.moc"
