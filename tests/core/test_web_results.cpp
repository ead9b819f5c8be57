#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/output_quality.h"
#include "core/batch/stamp_file.h"
#include "core/batch/style_hash.h"
#include "core/image/picture_decoders.h"
#include "core/image/stamp_record.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "mounts.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

namespace {

constexpr int kWebp = static_cast<int>(BatchFormat::Webp);
constexpr int kWebpLossless = static_cast<int>(BatchFormat::WebpLossless);
constexpr int kAvif = static_cast<int>(BatchFormat::Avif);

// A photo-like picture: smooth gradients with some grain.
QImage Photo(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 noise = 12345u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>((noise >> 16) % 12);
            row[x] = qRgb((x * 200 / width + grain) % 256, (y * 200 / height + grain) % 256,
                          (x + y) / 3 % 256);
        }
    }
    return picture;
}

QImage Stamped(const QImage& clean) {
    QImage picture = clean;
    WatermarkStyle style = testutils::designedStyle(QStringLiteral("Mark"));
    style.FontSize = 56;
    RenderSettings settings;
    settings.HorzPlacement = 1;
    settings.VertPlacement = 1;
    const std::optional<Failure> failure = DrawWatermark(picture, style, settings);
    if (failure) qFatal("%s", qPrintable(failure->Text()));
    return picture;
}

double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

int ChannelDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// How far `result` is, on average over the pixels the mark changed much,
// from the stamped picture and from the clean one.
std::pair<double, double> DistancesOnTheMark(const QImage& result, const QImage& stamped,
                                             const QImage& clean) {
    double toStamped = 0;
    double toClean = 0;
    int marked = 0;
    for (int y = 0; y < clean.height(); ++y) {
        for (int x = 0; x < clean.width(); ++x) {
            if (ChannelDistance(stamped.pixel(x, y), clean.pixel(x, y)) < 90) continue;
            toStamped += ChannelDistance(result.pixel(x, y), stamped.pixel(x, y));
            toClean += ChannelDistance(result.pixel(x, y), clean.pixel(x, y));
            ++marked;
        }
    }
    return {toStamped / std::max(marked, 1), toClean / std::max(marked, 1)};
}

// Writes through the format's row, as "Save image as ..." does; the file written.
QString Write(const testutils::Sandbox& sandbox, int format, const QImage& picture,
              const PictureMetadata& metadata = PictureMetadata(),
              int quality = kDefaultOutputQuality) {
    const OutputFormat* row = FindOutputFormat(format);
    const QString base = sandbox.path(QStringLiteral("result"));
    const WriteOutcome outcome =
        row->Write(picture, base, false, QString(), metadata, LinkPolicy(), quality);
    if (outcome.Problem) qWarning("%s", qPrintable(outcome.Problem->Text()));
    return outcome.Problem ? QString() : base + QLatin1String(row->Extension);
}

DecodedPicture Reopened(const QString& path) {
    return *LoadDecodedPicture(path, {PictureInputs::AllFormats, qRgb(255, 255, 255)});
}

bool HasExiftool() {
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

QString Exiftool(const QString& path, const QString& tag) {
    QProcess process;
    process.start(QStringLiteral("exiftool"),
                  {QStringLiteral("-s3"), QStringLiteral("-n"), QLatin1Char('-') + tag, path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A photo as a camera leaves it: stored turned a quarter (EXIF and XMP say
// orientation 6), with an EXIF thumbnail, a title in its XMP and an RGB
// profile.
struct CameraPhoto {
    QByteArray icc = IccProfile("RGB ", 3000);
    QByteArray bytes;
    CameraPhoto() {
        const QImage stored = Photo(96, 64);
        QList<Segment> segments = {ExifSegment(ExifBlock({6, true, stored.size()})),
                                   XmpSegment(XmpPacket(6))};
        segments += IccSegments(icc);
        bytes = WithSegments(testutils::libjpegBytes(stored), segments);
    }
};

void AddWebFormats(double lossyMean) {
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("meanLimit");
    QTest::newRow("webp") << kWebp << lossyMean;
    QTest::newRow("webp-lossless") << kWebpLossless << 0.0;
    QTest::newRow("avif") << kAvif << lossyMean;
}

}  // namespace

// Results for the web: lossy and lossless WebP and AVIF, written through the
// format table's rows and read back by the program's own decoders and by
// exiftool.
class TestWebResults : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The result is the stamped picture, as close as the encoder gets, never
    // the clean one: the mark is in it.
    void resultIsTheStampedPicture_data() { AddWebFormats(4.0); }
    void resultIsTheStampedPicture() {
        QFETCH(int, format);
        QFETCH(double, meanLimit);
        testutils::Sandbox sandbox;
        const QImage clean = Photo(200, 120);
        const QImage stamped = Stamped(clean);
        const QString written = Write(sandbox, format, stamped);
        QVERIFY(!written.isEmpty());
        const DecodedPicture back = Reopened(written);
        QCOMPARE(back.Pixels.size(), stamped.size());
        QVERIFY(back.Damage.isEmpty());
        const double fromStamped = MeanDifference(back.Pixels, stamped);
        QVERIFY2(fromStamped <= meanLimit, qPrintable(QString::number(fromStamped)));
        if (meanLimit == 0.0) QCOMPARE(testutils::maxChannelDifference(back.Pixels, stamped), 0);
        // Where the mark is, the result shows the mark, not the clean picture.
        const auto [toStamped, toClean] = DistancesOnTheMark(back.Pixels, stamped, clean);
        QVERIFY2(toClean > 90 && toStamped * 4 < toClean,
                 qPrintable(QStringLiteral("%1 against %2").arg(toStamped).arg(toClean)));
    }

    // The quality reaches the encoder: a lower one writes a smaller file,
    // still a picture of the same size.
    void qualityDecidesTheSize_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("webp") << kWebp;
        QTest::newRow("avif") << kAvif;
    }
    void qualityDecidesTheSize() {
        QFETCH(int, format);
        const QImage stamped = Stamped(Photo(160, 120));
        testutils::Sandbox low;
        testutils::Sandbox high;
        const QString small = Write(low, format, stamped, PictureMetadata(), 10);
        const QString large = Write(high, format, stamped, PictureMetadata(), 95);
        QVERIFY(!small.isEmpty() && !large.isEmpty());
        QVERIFY2(QFileInfo(small).size() * 2 < QFileInfo(large).size(),
                 qPrintable(QStringLiteral("%1 against %2")
                                .arg(QFileInfo(small).size())
                                .arg(QFileInfo(large).size())));
        QCOMPARE(Reopened(small).Pixels.size(), stamped.size());
        QVERIFY(MeanDifference(Reopened(small).Pixels, stamped) >
                MeanDifference(Reopened(large).Pixels, stamped));
    }

    // EXIF, XMP and the ICC profile go along as a PNG result carries them:
    // upright (orientation 1), without the camera's thumbnail.
    void metadataIsCarried_data() { AddWebFormats(0); }
    void metadataIsCarried() {
        QFETCH(int, format);
        testutils::Sandbox sandbox;
        const CameraPhoto photo;
        const DecodedPicture source =
            *LoadDecodedPicture(sandbox.write(QStringLiteral("photo.jpg"), photo.bytes));
        QCOMPARE(source.Pixels.size(), QSize(64, 96));
        const QString written = Write(sandbox, format, source.Pixels, source.Metadata);
        QVERIFY(!written.isEmpty());

        const DecodedPicture back = Reopened(written);
        QCOMPARE(back.Pixels.size(), QSize(64, 96));
        QCOMPARE(back.Metadata.IccProfile, photo.icc);
        QVERIFY(back.Metadata.Xmp.contains("Harbour at dawn"));
        QVERIFY(!back.Metadata.Exif.isEmpty());
        QVERIFY(!back.Metadata.Exif.contains(ThumbnailJpeg()));

        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        QCOMPARE(Exiftool(written, QStringLiteral("Make")),
                 QStringLiteral("Marquetta Test Camera"));
        QCOMPARE(Exiftool(written, QStringLiteral("EXIF:Orientation")), QStringLiteral("1"));
        QCOMPARE(Exiftool(written, QStringLiteral("XMP-tiff:Orientation")), QStringLiteral("1"));
        QCOMPARE(Exiftool(written, QStringLiteral("XMP-dc:Title")),
                 QStringLiteral("Harbour at dawn"));
        QVERIFY(Exiftool(written, QStringLiteral("ICC_Profile")).contains(QLatin1String("3000")));
        QCOMPARE(Exiftool(written, QStringLiteral("ThumbnailImage")), QString());
    }

    // Without metadata nothing of it is written: the bytes are the encoder's
    // own picture.
    void nothingIsCarriedWithoutMetadata_data() { AddWebFormats(0); }
    void nothingIsCarriedWithoutMetadata() {
        QFETCH(int, format);
        testutils::Sandbox sandbox;
        const QString written = Write(sandbox, format, Stamped(Photo(80, 60)));
        QVERIFY(!written.isEmpty());
        const QByteArray bytes = testutils::readAll(written);
        const DecodedPicture back = Reopened(written);
        QVERIFY(back.Metadata.Exif.isEmpty());
        QVERIFY(back.Metadata.Xmp.isEmpty());
        QVERIFY(back.Metadata.IccProfile.isEmpty());
        // A WebP without metadata is the simple kind, with no extended header.
        if (format != kAvif) QVERIFY(!bytes.contains("VP8X"));
    }

    // A result that cannot be written is a failure naming it; nothing is
    // left in its place, and an earlier file of its name stays as it was.
    void failureNamesTheFile_data() { AddWebFormats(0); }
    void failureNamesTheFile() {
        QFETCH(int, format);
        testutils::Sandbox sandbox;
        const OutputFormat* row = FindOutputFormat(format);
        const QString missing = sandbox.path(QStringLiteral("missing/x"));
        const WriteOutcome outcome = row->Write(Photo(40, 30), missing, true, QString(),
                                                PictureMetadata(), LinkPolicy(), 50);
        QVERIFY(outcome.Problem);
        QVERIFY2(outcome.Problem->Message.contains(missing + QLatin1String(row->Extension)),
                 qPrintable(outcome.Problem->Message));

        const QString folder = sandbox.path(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder));
        const QString earlier = folder + QStringLiteral("/x") + QLatin1String(row->Extension);
        QVERIFY(!sandbox
                     .write(QStringLiteral("read-only/x") + QLatin1String(row->Extension),
                            "an earlier file")
                     .isEmpty());
        testutils::Mounts mounts;
        if (!mounts.bind(folder, folder, true))
            QSKIP(qPrintable(QStringLiteral("a read-only folder is needed: ") + mounts.error()));
        const WriteOutcome refused = row->Write(Photo(40, 30), folder + QStringLiteral("/x"), true,
                                                QString(), PictureMetadata(), LinkPolicy(), 50);
        QVERIFY(refused.Problem);
        QVERIFY2(refused.Problem->Message.contains(earlier), qPrintable(refused.Problem->Message));
        QCOMPARE(testutils::readAll(earlier), QByteArray("an earlier file"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The batch step marks a result with our record, the hash naming the
    // quality it was written with.
    void batchResultCarriesTheStampRecord_data() { AddWebFormats(0); }
    void batchResultCarriesTheStampRecord() {
        QFETCH(int, format);
        testutils::Sandbox sandbox;
        const CameraPhoto photo;
        const QString source = sandbox.write(QStringLiteral("photo.jpg"), photo.bytes);
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.FormatIndex = format;
        job.WriteStampRecord = true;
        job.OutputQuality = 70;
        const BatchPlan plan = MakeBatchPlan({source}, format, false, nullptr);
        const StampOutcome outcome = StampFile(plan.Files.first(), job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem ? outcome.Problem->Text() : ""));
        QCOMPARE(outcome.Written.size(), 1);
        const DecodedPicture back = Reopened(outcome.Written.first());
        QCOMPARE(ReadStampRecord(back.Metadata.Xmp), StampRecordOfJob(job));
        QVERIFY(back.Metadata.Xmp.contains("Harbour at dawn"));
    }

    // A WebP or AVIF source that a run replaced in place is left alone by the
    // next run with --skip-stamped: the record is read back from it.
    void skipStampedLeavesAStampedSourceAlone_data() { AddWebFormats(0); }
    void skipStampedLeavesAStampedSourceAlone() {
        QFETCH(int, format);
        testutils::Sandbox sandbox;
        const QString source = Write(sandbox, format, Photo(64, 48));
        QVERIFY(!source.isEmpty());
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.FormatIndex = format;
        job.SkipStamped = true;
        job.Inputs = PictureInputs::AllFormats;
        const auto stampOnce = [&] {
            const BatchPlan plan = MakeBatchPlan({source}, format, false, nullptr);
            return StampFile(plan.Files.first(), job);
        };
        const StampOutcome first = stampOnce();
        QVERIFY2(first.Succeeded(), qPrintable(first.Problem ? first.Problem->Text() : ""));
        QVERIFY(first.Skipped.isEmpty());
        QCOMPARE(first.Written, QStringList{source});
        const QByteArray stamped = testutils::readAll(source);

        const StampOutcome second = stampOnce();
        QVERIFY(second.Succeeded());
        QCOMPARE(second.Skipped, QStringLiteral("it is already stamped with this style"));
        QCOMPARE(testutils::readAll(source), stamped);
    }

    // The quality is part of the style's hash where it decides the pixels,
    // and nowhere else; a lossless WebP holds the pixels a PNG holds.
    void qualityIsHashedWhereItDecidesThePixels() {
        const WatermarkStyle style = testutils::designedStyle(QStringLiteral("Mark"));
        const RenderSettings settings;
        const auto hash = [&](int format, int quality) {
            return StyleHash(style, settings, false, format, FitBox(), quality);
        };
        for (const int format : {kWebp, kAvif}) {
            QVERIFY(hash(format, 50) != hash(format, 90));
            QVERIFY(hash(format, 90) != hash(0, 90));
        }
        QVERIFY(hash(kWebp, 90) != hash(kAvif, 90));
        for (const int format : {0, 2, 3, 4, kWebpLossless}) {
            QCOMPARE(hash(format, 50), hash(format, 90));
            QCOMPARE(hash(format, 50), StyleHash(style, settings, false, format));
        }
        QCOMPARE(hash(kWebpLossless, 50), hash(3, 50));
    }
};

QTEST_MAIN(TestWebResults)
#include "test_web_results.moc"
