#include <QPainter>
#include <QProcess>
#include <QtTest>

#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "designed_style.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

using namespace marquetta;

Q_DECLARE_METATYPE(JpegResults)

namespace {

// Wide enough that the mark takes less than half of it, so the DCT-domain
// modes apply.
QImage gradient() {
    QImage picture(1200, 800, QImage::Format_Grayscale8);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QLinearGradient(0, 0, 1200, 800));
    painter.end();
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The "color" column of pdfimages -list for the one image of `pdf`.
QString listedColour(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!process.waitForFinished(60000)) return {};
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    if (lines.size() < 3) return {};
    const QList<QByteArray> columns = lines[2].simplified().split(' ');
    return columns.size() > 5 ? QString::fromLatin1(columns[5]) : QString();
}

}  // namespace

// A greyscale photo's PDF in a DCT-domain mode embeds the grey JPEG the mode
// writes, as /DeviceGray. A source the mode cannot take (CMYK) is re-encoded,
// in colour, with the usual note, instead of failing.
class TestGreySourceAsPdf : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void aPhotosPdfIsWritten_data() {
        QTest::addColumn<JpegResults>("jpeg");
        QTest::addColumn<int>("ink");
        QTest::addColumn<bool>("fallsBack");
        QTest::addColumn<QString>("colour");
        const QList<QPair<const char*, JpegResults>> modes{
            {"exact", JpegResults::Exact}, {"keep quality", JpegResults::KeepQuality}};
        for (const auto& [name, mode] : modes) {
            QTest::addRow("%s, grey", name)
                << mode << int(testutils::JpegInk::Gray) << false << QStringLiteral("gray");
            QTest::addRow("%s, CMYK", name)
                << mode << int(testutils::JpegInk::CmykAdobe) << true << QStringLiteral("rgb");
        }
    }
    void aPhotosPdfIsWritten() {
        QFETCH(JpegResults, jpeg);
        QFETCH(int, ink);
        QFETCH(bool, fallsBack);
        QFETCH(QString, colour);
        testutils::JpegEncoding encoding;
        encoding.ink = static_cast<testutils::JpegInk>(ink);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(QStringLiteral("photo.jpg"),
                                             testutils::libjpegBytes(gradient(), encoding));
        const BatchPlan plan = MakeBatchPlan({source}, 4, true, nullptr);
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.FormatIndex = 4;
        job.MakeBackup = true;
        job.Jpeg = jpeg;
        const StampOutcome outcome = StampFile(plan.Files[0], job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem->Text()));
        QCOMPARE(!outcome.JpegFallback.isEmpty(), fallsBack);
        const QString pdf = sandbox.path(QStringLiteral("photo_wtm.pdf"));
        QCOMPARE(listedColour(pdf), colour);
        // The PDF embeds the very JPEG left beside it.
        const QByteArray embedded =
            testutils::readAll(sandbox.path(QStringLiteral("photo_wtm.jpg")));
        QVERIFY(!embedded.isEmpty());
        QVERIFY(testutils::readAll(pdf).contains("\nstream\n" + embedded + "endstream\n"));
    }
};

QTEST_MAIN(TestGreySourceAsPdf)
#include "test_grey_source_as_pdf.moc"
