#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/image/picture_decoders.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

Q_DECLARE_METATYPE(JpegResults)

namespace {

// A photo whose ICC profile is split over APP2 segments numbered wrongly: the
// first of its two chunks is missing, so libjpeg warns of a bad marker while
// every pixel is intact.
QByteArray PhotoWithBrokenProfile() {
    QList<Segment> chunks = IccSegments(IccProfile("RGB ", 70000));
    chunks.removeFirst();
    return WithSegments(testutils::libjpegBytes(testutils::photoLike(96, 64)), chunks);
}

}  // namespace

// Metadata damage is not picture damage: a profile libjpeg cannot put
// together is left out with a warning, and the picture is stamped, in place
// too.
class TestBrokenIccProfile : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void thePictureOpensCleanWithoutTheProfile() {
        testutils::Sandbox sandbox;
        const QString path = sandbox.write(QStringLiteral("a.jpg"), PhotoWithBrokenProfile());
        const DecodedPicture decoded = *LoadDecodedPicture(path);
        QCOMPARE(decoded.Damage, QString());
        QVERIFY(decoded.Metadata.IccProfile.isEmpty());
        QVERIFY(decoded.Metadata.IccProfileDropped);
        QCOMPARE(decoded.Pixels, testutils::libjpegDecode(testutils::readAll(path)));
    }

    void aPhotoWithABrokenProfileIsStampedInPlace_data() {
        QTest::addColumn<JpegResults>("jpeg");
        QTest::newRow("re-encode") << JpegResults::Reencode;
        QTest::newRow("exact") << JpegResults::Exact;
        QTest::newRow("keep quality") << JpegResults::KeepQuality;
    }
    void aPhotoWithABrokenProfileIsStampedInPlace() {
        QFETCH(JpegResults, jpeg);
        testutils::Sandbox sandbox;
        const QByteArray source = PhotoWithBrokenProfile();
        const QString path = sandbox.write(QStringLiteral("a.jpg"), source);
        const BatchPlan plan = MakeBatchPlan({path}, 0, false, nullptr);
        QVERIFY(plan.Files[0].ReplacesSource);
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.Jpeg = jpeg;

        const StampOutcome outcome = StampFile(plan.Files[0], job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem->Text()));
        QVERIFY(testutils::readAll(path) != source);
        QVERIFY2(outcome.Warning.contains(path) && outcome.Warning.contains(QStringLiteral("ICC")),
                 qPrintable(outcome.Warning));
        const DecodedPicture result = *LoadDecodedPicture(path);
        QCOMPARE(result.Damage, QString());
        QVERIFY(result.Metadata.IccProfile.isEmpty());
    }
};

QTEST_MAIN(TestBrokenIccProfile)
#include "test_broken_icc_profile.moc"
