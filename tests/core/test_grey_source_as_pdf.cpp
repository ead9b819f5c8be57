#include <QPainter>
#include <QtTest>

#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "designed_style.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

using namespace marquetta;

Q_DECLARE_METATYPE(JpegResults)

// The PDF writer embeds colour JPEGs only, so a greyscale photo's PDF in a
// DCT-domain mode is re-encoded (in colour, as the re-encode always writes)
// with the usual note, instead of failing.
class TestGreySourceAsPdf : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void aGreyPhotosPdfIsWritten_data() {
        QTest::addColumn<JpegResults>("jpeg");
        QTest::newRow("exact") << JpegResults::Exact;
        QTest::newRow("keep quality") << JpegResults::KeepQuality;
    }
    void aGreyPhotosPdfIsWritten() {
        QFETCH(JpegResults, jpeg);
        QImage picture(96, 64, QImage::Format_Grayscale8);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QLinearGradient(0, 0, 96, 64));
        painter.end();
        testutils::JpegEncoding grey;
        grey.ink = testutils::JpegInk::Gray;
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(
            QStringLiteral("grey.jpg"),
            testutils::libjpegBytes(picture.convertToFormat(QImage::Format_RGB32), grey));
        const BatchPlan plan = MakeBatchPlan({source}, 4, true, nullptr);
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.FormatIndex = 4;
        job.MakeBackup = true;
        job.Jpeg = jpeg;
        const StampOutcome outcome = StampFile(plan.Files[0], job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem->Text()));
        QVERIFY(!outcome.JpegFallback.isEmpty());
        QVERIFY(
            testutils::readAll(sandbox.path(QStringLiteral("grey_wtm.pdf"))).startsWith("%PDF-"));
    }
};

QTEST_MAIN(TestGreySourceAsPdf)
#include "test_grey_source_as_pdf.moc"
