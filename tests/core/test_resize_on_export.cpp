#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>

#include "core/batch/batch_plan.h"
#include "core/batch/stamp_file.h"
#include "core/batch/style_hash.h"
#include "core/gdip/gdip_startup.h"
#include "core/image/fit_size.h"
#include "core/image/fitted_picture.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/settings/resize_setting.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "ink.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;

Q_DECLARE_METATYPE(FitBox)
Q_DECLARE_METATYPE(JpegResults)

namespace {

constexpr int kJpg = 0;
constexpr int kPng = 3;

// Smooth light, a fine texture and hard edges, as a photo has: what a
// shrinking filter is judged on.
QImage PhotoLike(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double u = double(x) / width;
            const double v = double(y) / height;
            const double grain = double(noise >> 28) - 7.5;
            const double fine = 12 * std::sin(x * 0.21) * std::sin(y * 0.17);
            const auto channel = [](double value) { return qBound(0, qRound(value), 255); };
            row[x] = qRgb(channel(60 + 150 * u + 30 * std::sin(v * 9) + fine + grain),
                          channel(90 + 120 * v + 25 * std::cos(u * 7) + grain),
                          channel(170 - 100 * u * v + fine / 2 + grain));
        }
    }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 220, 40));
    painter.drawEllipse(QRectF(width * 0.1, height * 0.2, width * 0.3, height * 0.35));
    painter.setBrush(QColor(20, 30, 60));
    painter.drawRect(QRectF(width * 0.6, height * 0.55, width * 0.25, height * 0.3));
    return picture;
}

double Psnr(const QImage& a, const QImage& b) {
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (const int shift : {16, 8, 0}) {
                const int d = int((p[x] >> shift) & 0xFF) - int((q[x] >> shift) & 0xFF);
                squares += d * d;
            }
        }
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

// A JPEG of `stored` pixels that says it is to be shown turned as
// `orientation`, with pixel dimensions and a thumbnail of the full size.
QByteArray TurnedJpeg(const QImage& stored, int orientation) {
    using namespace metadatafixtures;
    metadatafixtures::ExifContent exif;
    exif.orientation = orientation;
    exif.thumbnail = true;
    exif.pixelDimensions = stored.size();
    return WithSegments(testutils::libjpegBytes(stored), {ExifSegment(ExifBlock(exif))});
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

StampJob JobWith(FitBox box, int format = kPng, JpegResults jpeg = JpegResults::Reencode) {
    StampJob job;
    job.Style = testutils::designedStyle(QStringLiteral("Resized"));
    job.FormatIndex = format;
    job.MakeBackup = true;
    job.Jpeg = jpeg;
    job.Resize = box;
    return job;
}

StampOutcome Stamp(const QString& source, const StampJob& job) {
    const BatchPlan plan = MakeBatchPlan({source}, job.FormatIndex, job.MakeBackup, nullptr);
    return StampFile(plan.Files.first(), job);
}

}  // namespace

// Results shrunk to fit a box, or with a long edge of a length, before the
// mark is drawn: never enlarged, upright as their EXIF says, with metadata
// that describes the result, and byte for byte today's results while off.
class TestResizeOnExport : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void theFittedSize_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<FitBox>("box");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("landscape, width meets the box")
            << QSize(4000, 3000) << FitBox{2048, 2048} << QSize(2048, 1536);
        QTest::newRow("portrait, height meets the box")
            << QSize(3000, 4000) << FitBox{2048, 2048} << QSize(1536, 2048);
        QTest::newRow("wide box, height meets it")
            << QSize(4000, 3000) << FitBox{2000, 600} << QSize(800, 600);
        QTest::newRow("tall box, width meets it")
            << QSize(4000, 3000) << FitBox{400, 2000} << QSize(400, 300);
        QTest::newRow("rounded to the nearest pixel")
            << QSize(1001, 667) << FitBox{500, 500} << QSize(500, 333);
        QTest::newRow("one side too large")
            << QSize(3000, 100) << FitBox{1000, 1000} << QSize(1000, 33);
        QTest::newRow("fits: never enlarged")
            << QSize(640, 480) << FitBox{2048, 2048} << QSize(640, 480);
        QTest::newRow("exactly the box")
            << QSize(2048, 1024) << FitBox{2048, 1024} << QSize(2048, 1024);
        QTest::newRow("a one-pixel edge stays one pixel")
            << QSize(10000, 1) << FitBox{100, 100} << QSize(100, 1);
        QTest::newRow("a thin edge never goes below one")
            << QSize(1, 10000) << FitBox{50, 50} << QSize(1, 50);
        QTest::newRow("a box of one pixel") << QSize(300, 200) << FitBox{1, 1} << QSize(1, 1);
        QTest::newRow("off") << QSize(4000, 3000) << FitBox{} << QSize(4000, 3000);
        QTest::newRow("half a box is off")
            << QSize(4000, 3000) << FitBox{100, 0} << QSize(4000, 3000);
        QTest::newRow("the largest picture")
            << QSize(250000, 1000) << FitBox{100000, 100000} << QSize(100000, 400);
    }
    void theFittedSize() {
        QFETCH(QSize, picture);
        QFETCH(FitBox, box);
        QFETCH(QSize, fitted);
        QCOMPARE(FittedSize(picture, box), fitted);
    }

    // The box is of the picture as shown: a JPEG stored turned fits it
    // upright, and so does its result, for every way of turning.
    void aTurnedJpegFitsUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("upright");
        for (int orientation = 1; orientation <= 8; ++orientation) {
            QTest::addRow("orientation %d", orientation)
                << orientation << (orientation >= 5 ? QSize(75, 100) : QSize(100, 75));
        }
    }
    void aTurnedJpegFitsUpright() {
        QFETCH(int, orientation);
        QFETCH(QSize, upright);
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("turned.jpg"));
        WriteBytes(source, TurnedJpeg(PhotoLike(400, 300), orientation));
        const StampJob job = JobWith({100, 100}, kJpg);
        const StampOutcome outcome = Stamp(source, job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem ? outcome.Problem->Text() : ""));

        const QString result = sandbox.path(QStringLiteral("turned_wtm.jpg"));
        const DecodedPicture written = *LoadDecodedPicture(result);
        QCOMPARE(written.Pixels.size(), upright);
        // The upright full decode, shrunk and stamped, is what the result
        // shows: turned the right way (the picture is far from symmetric).
        // The result comes from a quarter-scale DCT decode, whose filter
        // differs from a Lanczos shrink of the whole decode in the grain.
        QImage expected;
        QVERIFY(!RenderWatermark(FittedPicture(*LoadPicture(source), {100, 100}), expected,
                                 job.Style, job.Settings));
        const double psnr = Psnr(written.Pixels, expected);
        QVERIFY2(psnr > 27, qPrintable(QString::number(psnr)));
        QVERIFY(Psnr(written.Pixels, expected.mirrored(true, true)) < 20);
        // Its EXIF says so: upright, the result's own size, no thumbnail of
        // the unstamped picture.
        const auto back = metadatafixtures::ReadWithExiv2(result);
        const auto orientationTag = back.exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        QVERIFY(orientationTag == back.exif.end() || orientationTag->toLong() == 1);
        QCOMPARE(metadatafixtures::ExifString(back.exif, "Exif.Photo.PixelXDimension"),
                 QString::number(upright.width()));
        QCOMPARE(metadatafixtures::ExifString(back.exif, "Exif.Photo.PixelYDimension"),
                 QString::number(upright.height()));
        QVERIFY(Exiv2::ExifThumbC(back.exif).copy().size_ == 0);
    }

    // Pictures of a pixel or so across go through the filter and the stamp
    // like any other: a result of their fitted size, the colour kept.
    void thinPicturesAreShrunk_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<FitBox>("box");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("a row") << QSize(10000, 1) << FitBox{100, 100} << QSize(100, 1);
        QTest::newRow("a column") << QSize(1, 3000) << FitBox{50, 50} << QSize(1, 50);
        QTest::newRow("two rows") << QSize(5000, 2) << FitBox{100, 100} << QSize(100, 1);
        QTest::newRow("to a single pixel") << QSize(3, 3) << FitBox{1, 1} << QSize(1, 1);
    }
    void thinPicturesAreShrunk() {
        QFETCH(QSize, picture);
        QFETCH(FitBox, box);
        QFETCH(QSize, fitted);
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("thin.bmp"));
        const QRgb colour = qRgb(30, 120, 210);
        QVERIFY(!WriteBmpFile(testutils::plain(picture.width(), picture.height(), colour), source));
        StampJob job = JobWith(box);
        job.Style.WatermarkText.clear();
        const StampOutcome outcome = Stamp(source, job);
        QVERIFY2(outcome.Succeeded(), qPrintable(outcome.Problem ? outcome.Problem->Text() : ""));
        const QImage result = *DecodeAnyPicture(sandbox.path(QStringLiteral("thin_wtm.png")));
        QCOMPARE(result.size(), fitted);
        QVERIFY(testutils::maxChannelDifference(
                    result, testutils::plain(fitted.width(), fitted.height(), colour)) <= 1);
    }

    // The mark is drawn on the shrunk picture, at its resolution: the result
    // is the mark drawn on a picture of the final size, and a mark of
    // relative size keeps its share of the width.
    void theMarkIsDrawnAtTheFinalSize_data() {
        QTest::addColumn<bool>("relative");
        QTest::newRow("size in pixels") << false;
        QTest::newRow("relative size") << true;
    }
    void theMarkIsDrawnAtTheFinalSize() {
        QFETCH(bool, relative);
        testutils::Sandbox sandbox;
        const QRgb grey = qRgb(128, 128, 128);
        const QString large = sandbox.path(QStringLiteral("large.bmp"));
        const QString small = sandbox.path(QStringLiteral("small.bmp"));
        QVERIFY(!WriteBmpFile(testutils::plain(1600, 1200, grey), large));
        QVERIFY(!WriteBmpFile(testutils::plain(400, 300, grey), small));
        StampJob shrunk = JobWith({400, 400});
        shrunk.Settings.Effects.RelativeSizePercent = relative ? 40.0 : 0.0;
        StampJob whole = shrunk;
        whole.Resize = FitBox();
        QVERIFY(Stamp(large, shrunk).Succeeded());
        QVERIFY(Stamp(small, whole).Succeeded());

        const QImage fromLarge = *DecodeAnyPicture(sandbox.path(QStringLiteral("large_wtm.png")));
        const QImage fromSmall = *DecodeAnyPicture(sandbox.path(QStringLiteral("small_wtm.png")));
        QCOMPARE(fromLarge.size(), QSize(400, 300));
        // A plain grey shrinks to the same grey; the mark is the same to the
        // pixel, not a blur of a mark four times as large.
        QVERIFY(testutils::countPixelsNot(fromLarge, grey) > 100);
        QVERIFY(testutils::maxChannelDifference(fromLarge, fromSmall) <= 1);
        if (relative) {
            const QRect ink = testutils::inkBounds(fromLarge, grey, 16);
            QVERIFY2(qAbs(ink.width() - 160) <= 12, qPrintable(QString::number(ink.width())));
        }
    }

    // A JPEG shrunk keeps none of its blocks: the DCT-domain modes give way
    // to a re-encode with the usual note. One that fits the box is no
    // resize: the mode applies as without a box.
    void theDctDomainModesGiveWayOnlyWhenShrunk_data() {
        QTest::addColumn<JpegResults>("jpeg");
        QTest::addColumn<FitBox>("box");
        QTest::addColumn<bool>("givesWay");
        QTest::addColumn<QSize>("size");
        QTest::newRow("exact, shrunk")
            << JpegResults::Exact << FitBox{200, 200} << true << QSize(200, 150);
        QTest::newRow("keep, shrunk")
            << JpegResults::KeepQuality << FitBox{200, 200} << true << QSize(200, 150);
        QTest::newRow("exact, fits")
            << JpegResults::Exact << FitBox{800, 800} << false << QSize(640, 480);
        QTest::newRow("keep, fits")
            << JpegResults::KeepQuality << FitBox{640, 480} << false << QSize(640, 480);
    }
    void theDctDomainModesGiveWayOnlyWhenShrunk() {
        QFETCH(JpegResults, jpeg);
        QFETCH(FitBox, box);
        QFETCH(bool, givesWay);
        QFETCH(QSize, size);
        testutils::Sandbox sandbox;
        QDir().mkpath(sandbox.path(QStringLiteral("box")));
        QDir().mkpath(sandbox.path(QStringLiteral("none")));
        const QString boxed = sandbox.path(QStringLiteral("box/a.jpg"));
        const QString plain = sandbox.path(QStringLiteral("none/a.jpg"));
        QVERIFY(!WriteJpegFile(PhotoLike(640, 480), boxed));
        QVERIFY(QFile::copy(boxed, plain));
        const StampOutcome outcome = Stamp(boxed, JobWith(box, kJpg, jpeg));
        QVERIFY(outcome.Succeeded());
        QCOMPARE(outcome.JpegFallback.contains(QStringLiteral("shrunk")), givesWay);
        QCOMPARE(LoadPicture(sandbox.path(QStringLiteral("box/a_wtm.jpg")))->size(), size);
        if (!givesWay) {
            QVERIFY(Stamp(plain, JobWith(FitBox(), kJpg, jpeg)).Succeeded());
            QCOMPARE(testutils::readAll(sandbox.path(QStringLiteral("box/a_wtm.jpg"))),
                     testutils::readAll(sandbox.path(QStringLiteral("none/a_wtm.jpg"))));
        }
    }

    // Off, as every settings file without the keys reads, a run writes the
    // bytes it always wrote and its stamp record keeps its hash; on, the
    // record tells the box, so --skip-stamped tells the runs apart.
    void offByDefaultChangesNoByteOrHash() {
        QCOMPARE(ReadResizeSetting(IniContent()), ResizeChoice());
        QCOMPARE(ReadResizeSetting(IniContent()).Box(), FitBox());
        QCOMPARE(StampJob().Resize, FitBox());
        QCOMPARE(PictureInputOptions().Fit, FitBox());

        testutils::Sandbox sandbox;
        const QString source = sandbox.path(QStringLiteral("a.jpg"));
        QVERIFY(!WriteJpegFile(PhotoLike(320, 240), source));
        const DecodedPicture whole = *LoadDecodedPicture(source, PictureInputOptions());
        // A box the picture fits in decodes to the very pixels of no box.
        const DecodedPicture fits =
            *LoadDecodedPicture(source, {{}, qRgb(255, 255, 255), {320, 240}});
        QCOMPARE(fits.Pixels, whole.Pixels);

        const StampJob job = JobWith(FitBox());
        const QString offHash = StyleHash(job.Style, job.Settings, false, kPng);
        QCOMPARE(StyleHash(job.Style, job.Settings, false, kPng, FitBox()), offHash);
        const QString on = StyleHash(job.Style, job.Settings, false, kPng, {2048, 2048});
        QVERIFY(on != offHash);
        QVERIFY(StyleHash(job.Style, job.Settings, false, kPng, {2048, 1024}) != on);
    }

    void theSettingsKeepEachLength() {
        testutils::Sandbox sandbox;
        const QString path = sandbox.path(QStringLiteral("marquetta.ini"));
        IniFile file(path);
        const ResizeChoice choice{ResizeMode::LongEdge, 1200, 800, 1600};
        QVERIFY(!WriteResizeSetting(file, choice));
        QCOMPARE(ReadResizeSetting(IniContent::FromFile(path)), choice);
        QCOMPARE(choice.Box(), (FitBox{1600, 1600}));
        QCOMPARE((ResizeChoice{ResizeMode::FitWithin, 1200, 800, 1600}.Box()), (FitBox{1200, 800}));

        QCOMPARE(ReadResizeSetting(IniContent("[Options]\nResize=sideways\nResizeWidth=0\n"
                                              "ResizeLongEdge=999999\n")),
                 (ResizeChoice{ResizeMode::Off, kMinResizeLength, 2048, kMaxResizeLength}));
    }

    // The Lanczos filter against ImageMagick's: a photo-like JPEG of 12 MP
    // (decoded at a reduced DCT scale first), and a PNG shrunk from its
    // whole decode.
    void theShrinkMatchesImageMagick_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("edge");
        QTest::newRow("jpeg, DCT-scaled by 5/8 then filtered") << "photo.jpg" << 2048;
        QTest::newRow("jpeg, DCT-scaled by 1/4 exactly") << "photo.jpg" << 1000;
        QTest::newRow("png, filtered") << "photo.png" << 2048;
    }
    void theShrinkMatchesImageMagick() {
        QFETCH(QString, name);
        QFETCH(int, edge);
        const QString box = QStringLiteral("%1x%1").arg(edge);
        // ImageMagick's own program, before any other of its name on the path.
        QString convert =
            QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
        if (convert.isEmpty()) convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty()) QSKIP("ImageMagick's convert is not installed");
        testutils::Sandbox sandbox;
        const QString source = sandbox.path(name);
        const QImage photo = PhotoLike(4000, 3000);
        if (name.endsWith(QLatin1String(".jpg")))
            WriteBytes(source, testutils::libjpegBytes(photo));
        else
            QVERIFY(!WritePngFile(photo, source));
        const QString reference = sandbox.path(QStringLiteral("reference.png"));
        QProcess magick;
        magick.start(convert, {source, QStringLiteral("-filter"), QStringLiteral("Lanczos"),
                               QStringLiteral("-resize"), box, reference});
        QVERIFY(magick.waitForFinished(120000));
        QCOMPARE(magick.exitCode(), 0);

        PictureInputOptions options;
        options.Inputs = PictureInputs::AllFormats;
        options.Fit = {edge, edge};
        const QImage ours = LoadDecodedPicture(source, options)->Pixels;
        const QImage theirs = *DecodeAnyPicture(reference);
        QCOMPARE(ours.size(), QSize(edge, edge * 3 / 4));
        QCOMPARE(theirs.size(), ours.size());
        const double psnr = Psnr(ours, theirs);
        qInfo("PSNR against ImageMagick: %.1f dB", psnr);
        QVERIFY2(psnr >= 40, qPrintable(QString::number(psnr)));
    }

  private:
    GdiplusSession session_;
};

QTEST_MAIN(TestResizeOnExport)
#include "test_resize_on_export.moc"
