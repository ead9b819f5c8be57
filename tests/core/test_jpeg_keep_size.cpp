/*
 * Checks that stamping a mark onto a JPEG in keep-quality mode gives a file at most 2% larger than
 * its source, and that it changes coefficients only in MCUs the mark touches. A grainy photo is
 * encoded with libjpeg under several progressive and fitted-table settings. It is read into
 * JpegBlockStamp, stamped in the bottom right corner and written, and the result's coefficients
 * are compared with the source's MCU by MCU. markedMcus works out the allowed MCUs on its own, by
 * drawing the same mark on the decoded source and noting each MCU cell with any changed pixel.
 * Both sides take the mark from markStyle and bottomRight, so the two sets are built from the same
 * settings.
 */
#include <QtTest>
#include <cmath>

#include "block_stamp_checks.h"
#include "core/export/jpeg_block_stamp.h"
#include "core/gdip/gdip_startup.h"
#include "core/watermark/render_watermark.h"
#include "designed_style.h"
#include "jpeg_coefficients.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using testutils::JpegEncoding;
using testutils::JpegInk;

namespace {

// Smooth shapes with a fine grain, as a photo has: most of a block's bits go
// to its low frequencies, and coding choices weigh as they do on a photo.
QImage grainyPhoto(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    // A fixed seed makes every run encode the same picture, so the size comparison against the
    // source is repeatable from run to run.
    quint32 noise = 12345u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One linear congruential step in unsigned 32-bit arithmetic, which wraps modulo 2^32
            // by the language's rules rather than overflowing.
            noise = noise * 1103515245u + 12345u;
            // Bits 16 and up of the state, taken modulo 13, give 0 to 12; less 6, that is a grain
            // of -6 to +6, added alike to all three channels of the pixel.
            const double grain = static_cast<double>((noise >> 16) % 13) - 6.0;
            // Slow sines and cosines with periods of tens of pixels make the smooth shapes; each
            // channel's base and swing keep it inside 0 to 255 before the grain is added.
            const double r = 128 + 60 * std::sin(x / 37.0) + 40 * std::cos(y / 23.0 + x / 91.0);
            const double g =
                120 + 70 * std::sin((x + y) / 53.0) + 30 * std::sin(y / 11.0) * std::cos(x / 67.0);
            const double b = 100 + 50 * std::cos(x / 19.0 - y / 41.0);
            row[x] = qRgb(std::clamp(static_cast<int>(r + grain), 0, 255),
                          std::clamp(static_cast<int>(g + grain), 0, 255),
                          std::clamp(static_cast<int>(b + grain), 0, 255));
        }
    }
    return picture;
}

// A mark of the share of the picture it takes on a photo: about 1% of the
// blocks. Its own blocks, sharp text on grain, take far more bits than the
// ones they replace.
WatermarkStyle markStyle() {
    WatermarkStyle style = testutils::designedStyle(QStringLiteral("Marquetta"));
    style.FontSize = 28;
    return style;
}

// Both placements at the far end put the mark in the bottom right corner; Stamp and markedMcus
// must get the same settings, or their MCU sets would not agree.
RenderSettings bottomRight() {
    RenderSettings settings;
    settings.HorzPlacement = StringAlignmentFar;
    settings.VertPlacement = StringAlignmentFar;
    return settings;
}

// The MCUs whose decoded pixels the mark changes.
std::vector<QPoint> markedMcus(const QImage& clean, QSize mcu) {
    // The copy is stamped, so clean stays the reference each cell is compared against.
    QImage stamped = clean.copy();
    // A truthy result from DrawWatermark is a failure; the empty list then makes any changed MCU
    // fail the check in the test instead of passing unnoticed.
    if (DrawWatermark(stamped, markStyle(), bottomRight())) return {};
    std::vector<QPoint> mcus;
    for (int top = 0; top < clean.height(); top += mcu.height()) {
        for (int left = 0; left < clean.width(); left += mcu.width()) {
            // Cells at the right and bottom edges are clipped to the picture: 900 rows in 16-pixel
            // MCUs leave a last row of cells only 4 pixels tall.
            const QRect cell =
                QRect(left, top, mcu.width(), mcu.height()).intersected(clean.rect());
            bool changed = false;
            // Scanning a cell stops at its first differing pixel, since one is enough to count the
            // MCU as marked.
            for (int y = cell.top(); y <= cell.bottom() && !changed; ++y) {
                for (int x = cell.left(); x <= cell.right() && !changed; ++x) {
                    changed = clean.pixel(x, y) != stamped.pixel(x, y);
                }
            }
            // Stored as MCU column and row, the units in which the test compares them with the
            // points from differingMcus.
            if (changed) mcus.emplace_back(left / mcu.width(), top / mcu.height());
        }
    }
    return mcus;
}

}  // namespace

// Registering the type lets JpegEncoding be a column of the data table.
Q_DECLARE_METATYPE(JpegEncoding)

// A keep-quality result is about its source's size whatever the source's
// coding (progressive, or Huffman tables fitted to the picture), and holds
// the source's coefficients outside the mark.
class TestJpegKeepSize : public QObject {
    Q_OBJECT
  private:
    GdiplusSession session_;

  private Q_SLOTS:
    // A failed start stops the run before any mark is drawn.
    void initTestCase() { QCOMPARE(session_.StartupStatus(), Ok); }

    void keepIsTheSourcesSize_data() {
        QTest::addColumn<JpegEncoding>("encoding");
        QTest::addColumn<QSize>("mcu");
        // Every row sets optimize, so the baseline rows carry Huffman tables fitted to the
        // picture.
        const auto coded = [](int quality, bool progressive, int lumaH, int lumaV,
                              JpegInk ink = JpegInk::Rgb) {
            JpegEncoding e;
            e.quality = quality;
            e.progressive = progressive;
            e.optimize = true;
            e.lumaH = lumaH;
            e.lumaV = lumaV;
            e.ink = ink;
            return e;
        };
        // The mcu column is the MCU's size in pixels: 16 by 16 where luma is sampled 2 by 2, and 8
        // by 8 for 1 by 1 and for grey.
        QTest::newRow("progressive 4:2:0, quality 90") << coded(90, true, 2, 2) << QSize(16, 16);
        QTest::newRow("progressive 4:4:4, quality 75") << coded(75, true, 1, 1) << QSize(8, 8);
        QTest::newRow("progressive grey, quality 85")
            << coded(85, true, 1, 1, JpegInk::Gray) << QSize(8, 8);
        QTest::newRow("fitted baseline 4:2:0, quality 90")
            << coded(90, false, 2, 2) << QSize(16, 16);
        QTest::newRow("fitted baseline 4:4:4, quality 80") << coded(80, false, 1, 1) << QSize(8, 8);
    }
    void keepIsTheSourcesSize() {
        QFETCH(JpegEncoding, encoding);
        QFETCH(QSize, mcu);
        const testutils::Sandbox sandbox;
        const QByteArray bytes = testutils::libjpegBytes(grainyPhoto(1200, 900), encoding);
        const QString sourcePath = sandbox.write(QStringLiteral("photo.jpg"), bytes);
        const QString keepPath = sandbox.path(QStringLiteral("keep.jpg"));

        Result<JpegBlockStamp> read =
            JpegBlockStamp::Read(sourcePath, bytes, JpegResults::KeepQuality);
        QVERIFY(read.HasValue());
        JpegBlockStamp& blocks = *read;
        // An empty fallback before and after Stamp means the block path is taken for this source
        // rather than some other path.
        QCOMPARE(blocks.Fallback(), QString());
        QVERIFY(!blocks.Stamp(markStyle(), bottomRight()));
        QCOMPARE(blocks.Fallback(), QString());
        // Stamp must have replaced at least one MCU, or the size and coefficient checks would
        // prove nothing.
        QVERIFY(blocks.ReplacedMcus() > 0);
        blocks.Write(keepPath, PictureMetadata(), LinkPolicy());

        const QByteArray result = testutils::readAll(keepPath);
        // Integer arithmetic allows 2% growth: a 200000-byte source may give up to 204000 bytes.
        QVERIFY2(result.size() <= bytes.size() * 102 / 100,
                 qPrintable(QStringLiteral("%1 against %2").arg(result.size()).arg(bytes.size())));

        const testutils::JpegCoefficients source = testutils::readCoefficients(bytes);
        const testutils::JpegCoefficients kept = testutils::readCoefficients(result);
        QVERIFY(source.Read && kept.Read);
        QCOMPARE(kept.McuColumns, source.McuColumns);
        QCOMPARE(kept.McuRows, source.McuRows);
        // The marked set is worked out from the source as libjpeg decodes it, apart from the
        // stamper's own choice of blocks.
        const std::vector<QPoint> marked = markedMcus(testutils::libjpegDecode(bytes), mcu);
        const std::vector<QPoint> changed = testutils::differingMcus(source, kept);
        QVERIFY(!changed.empty());
        // Each changed MCU must be one the mark touches; a marked MCU that kept its coefficients
        // is allowed.
        for (const QPoint& at : changed) {
            QVERIFY2(std::find(marked.begin(), marked.end(), at) != marked.end(),
                     qPrintable(QStringLiteral("MCU %1,%2").arg(at.x()).arg(at.y())));
        }
    }
};

QTEST_MAIN(TestJpegKeepSize)
#include "test_jpeg_keep_size.moc"
