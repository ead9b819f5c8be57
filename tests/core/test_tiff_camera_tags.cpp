// A TIFF from a camera or a scanner: its first directory's tags and its EXIF
// sub-directory go into the results as a JPEG's EXIF does, upright, and a
// damaged tag directory costs the tags, never the picture.

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/stamp_file.h"
#include "core/image/picture_decoders.h"
#include "core/image/tiff_bytes.h"
#include "core/metadata/exiv2_door.h"
#include "designed_style.h"
#include "more_input_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace moreinputs;

namespace {

const PictureInputOptions kAll{PictureInputs::AllFormats, qRgb(255, 255, 255)};

bool HasExiftool() {
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

QString Exiftool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString Tag(const QString& path, const QString& tag) {
    return Exiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QLatin1Char('-') + tag, path});
}

// A 30 × 20 TIFF stored turned a quarter (Orientation 6) with a camera's
// tags, which exiftool writes into IFD0 and an EXIF sub-directory.
QString CameraTiff(const testutils::Sandbox& box) {
    const QString path =
        box.write(QStringLiteral("scan.tif"),
                  LibtiffBytes({testutils::photoLike(30, 20)}, {.orientation = 6}));
    Exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
              QStringLiteral("-Make=Marquetta Test Camera"), QStringLiteral("-Model=TC-24"),
              QStringLiteral("-Artist=A. Photographer"),
              QStringLiteral("-DateTimeOriginal=2024:05:06 07:08:09"),
              QStringLiteral("-ExposureTime=1/250"), path});
    return path;
}

// `tiff` with the IFD0 entry of `tag` pointing at `offset`.
QByteArray WithPointer(QByteArray tiff, uint16_t tag, uint32_t offset) {
    TiffBytes bytes(tiff, *TiffBigEndianAt(tiff, 0));
    const qsizetype first = *bytes.Read(4, 4);
    const std::optional<qsizetype> entry = TiffEntry(bytes, first, tag);
    if (!entry || !bytes.Write(*entry + 8, 4, offset)) return {};
    return tiff;
}

}  // namespace

class TestTiffCameraTags : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The decoder carries the camera's tags with the orientation as stored
    // (the picture comes upright), and none of the tags that describe the
    // TIFF's own strips, which a result stores its own way.
    void decodedWithTheCameraTags() {
        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        testutils::Sandbox box;
        const DecodedPicture decoded = *LoadDecodedPicture(CameraTiff(box), kAll);
        QCOMPARE(decoded.Pixels.size(), QSize(20, 30));
        const QByteArray& exif = decoded.Metadata.Exif;
        QCOMPARE(ExifInteger(exif, "Exif.Image.Orientation"), 6);
        QCOMPARE(ExifValue(exif, {"Exif.Image.Make"}, 100),
                 QStringLiteral("Marquetta Test Camera"));
        QCOMPARE(ExifValue(exif, {"Exif.Image.Artist"}, 100), QStringLiteral("A. Photographer"));
        QCOMPARE(ExifValue(exif, {"Exif.Photo.DateTimeOriginal"}, 100),
                 QStringLiteral("2024:05:06 07:08:09"));
        for (const char* storage : {"Exif.Image.StripOffsets", "Exif.Image.StripByteCounts",
                                    "Exif.Image.ImageWidth", "Exif.Image.Compression"}) {
            QVERIFY2(!ExifInteger(exif, storage), storage);
        }
    }

    // Results in the formats that carry EXIF say what the camera said, read
    // back by exiftool, upright and of the result's size.
    void resultsCarryTheCameraTags_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("result");
        QTest::newRow("JPEG") << static_cast<int>(BatchFormat::Jpeg) << "scan_wtm.jpg";
        QTest::newRow("WebP") << static_cast<int>(BatchFormat::Webp) << "scan_wtm.webp";
    }
    void resultsCarryTheCameraTags() {
        QFETCH(int, format);
        QFETCH(QString, result);
        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        testutils::Sandbox box;
        const QString source = CameraTiff(box);
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.FormatIndex = format;
        job.Inputs = PictureInputs::AllFormats;
        job.MakeBackup = true;
        const BatchPlan plan = MakeBatchPlan({source}, job.FormatIndex, true, nullptr);
        const StampOutcome outcome = StampFile(plan.Files[0], job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem->Text()));

        const QString written = box.path(result);
        QVERIFY(QFileInfo::exists(written));
        QCOMPARE(Tag(written, QStringLiteral("EXIF:Make")),
                 QStringLiteral("Marquetta Test Camera"));
        QCOMPARE(Tag(written, QStringLiteral("EXIF:Model")), QStringLiteral("TC-24"));
        QCOMPARE(Tag(written, QStringLiteral("EXIF:DateTimeOriginal")),
                 QStringLiteral("2024:05:06 07:08:09"));
        QCOMPARE(Tag(written, QStringLiteral("EXIF:ExposureTime")), QStringLiteral("0.004"));
        QCOMPARE(Tag(written, QStringLiteral("EXIF:Orientation")), QStringLiteral("1"));
        QCOMPARE(Tag(written, QStringLiteral("EXIF:StripOffsets")), QString());
        QCOMPARE(LoadDecodedPicture(written, kAll)->Pixels.size(), QSize(20, 30));
    }

    // A sub-directory pointer past the end, or into the picture's own
    // header, loses what it pointed to; the picture still opens upright.
    void damagedTagDirectoriesCostOnlyTags_data() {
        QTest::addColumn<uint32_t>("offset");
        QTest::newRow("past the end") << uint32_t{0xFFFFFF00};
        QTest::newRow("onto the header") << uint32_t{0};
        QTest::newRow("onto the first directory") << uint32_t{8};
    }
    void damagedTagDirectoriesCostOnlyTags() {
        QFETCH(uint32_t, offset);
        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        testutils::Sandbox box;
        const QByteArray damaged =
            WithPointer(testutils::readAll(CameraTiff(box)), kExifDirectoryTag, offset);
        QVERIFY(!damaged.isEmpty());
        const Result<DecodedPicture> decoded =
            LoadDecodedPicture(box.write(QStringLiteral("damaged.tif"), damaged), kAll);
        QVERIFY2(decoded, qPrintable(decoded ? QString() : decoded.Problem().Text()));
        QCOMPARE(decoded->Pixels.size(), QSize(20, 30));
        QCOMPARE(ExifInteger(decoded->Metadata.Exif, "Exif.Image.Orientation"), 6);
    }
};

QTEST_MAIN(TestTiffCameraTags)
#include "test_tiff_camera_tags.moc"
