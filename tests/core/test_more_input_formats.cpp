// The inputs beyond JPEG and BMP: taken only when asked for, decoded upright
// with transparency laid over the background colour, metadata carried, and
// hostile files refused with a message naming the file.

#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/folder_scan.h"
#include "core/batch/stamp_file.h"
#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "core/metadata/exiv2_door.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "more_input_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace moreinputs;

namespace {

// Background colour given to every decode through kAll. over() blends against the same colour, so
// expected and decoded pixels share it.
constexpr QRgb kBackground = qRgb(10, 20, 200);

// Every input format on, with transparency laid over kBackground. The decoding tests pass these
// options, while takenOnlyWhenAskedFor calls the loader without them.
const PictureInputOptions kAll{PictureInputs::AllFormats, kBackground};

// `colour` at `alpha` over the background, as the decoders lay it.
QRgb over(QRgb colour, int alpha) {
    // Per channel: the colour weighted by alpha plus the background weighted by 255 - alpha, then
    // divided by 255 with +127 so it rounds to nearest. Example: red 255 at alpha 96 over red 10
    // gives (24480 + 1590 + 127) / 255 = 102. Alpha 255 gives back the colour and alpha 0 the
    // background, both exactly.
    const auto mix = [alpha](int c, int b) { return (c * alpha + b * (255 - alpha) + 127) / 255; };
    return qRgb(mix(qRed(colour), qRed(kBackground)), mix(qGreen(colour), qGreen(kBackground)),
                mix(qBlue(colour), qBlue(kBackground)));
}

// A picture with a translucent band: rows in the lower half at alpha 96.
QImage withTranslucentBand(int width, int height, const QImage& base = QImage()) {
    // An empty base means a fresh photoLike picture of the given size. A given base must be at
    // least width by height, since every pixel of the band is rewritten. Converting to ARGB32
    // gives each pixel an alpha byte to replace.
    QImage picture = (base.isNull() ? testutils::photoLike(width, height) : base)
                         .convertToFormat(QImage::Format_ARGB32);
    // The band starts at height / 2, so with 23 rows it is rows 11 to 22, twelve rows. The mask
    // keeps each pixel's RGB and swaps only its alpha byte for 96.
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (picture.pixel(x, y) & 0x00FFFFFF) | (96u << 24));
    return picture;
}

// Smooth gradients, which lossy coders keep within a few levels.
QImage softPicture(int width, int height) {
    // At the 64 by 48 size used here every channel stays in 0 to 255: at x 63, y 47 red is 186,
    // green 181 and blue falls to 50.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(60 + x * 2, 40 + y * 3, 160 - x - y));
    return picture;
}

// The decode expected of a picture with transparency: each pixel over the background at its own
// alpha. Opaque pixels keep their colour and an alpha-0 pixel becomes kBackground.
QImage expectedOver(const QImage& picture) {
    QImage expected(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            expected.setPixel(x, y, over(p, qAlpha(p)));
        }
    return expected;
}

// A little-endian TIFF whose one directory claims 100000 × 100000 RGB pixels
// in a strip of one byte.
QByteArray HugeTiff() {
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    // put16 and put32 append low byte first, matching the little-endian order the header comment
    // names.
    const auto put16 = [&bytes](int v) {
        bytes += char(v & 0xFF);
        bytes += char(v >> 8);
    };
    const auto put32 = [&bytes](quint32 v) {
        for (int i = 0; i < 4; ++i) bytes += char((v >> (8 * i)) & 0xFF);
    };
    // Each directory entry is tag, type, a count of 1 and the value: 2 + 2 + 4 + 4 = 12 bytes.
    const auto entry = [&](int tag, int type, quint32 value) {
        put16(tag);
        put16(type);
        put32(1);
        put32(value);
    };
    // The entry count, which must match the eight entry() calls below.
    put16(8);
    entry(256, 4, 100000);  // ImageWidth
    entry(257, 4, 100000);  // ImageLength
    entry(258, 3, 8);       // BitsPerSample
    entry(262, 3, 1);       // min-is-black
    entry(273, 4, 200);     // StripOffsets
    entry(277, 3, 1);       // SamplesPerPixel
    entry(278, 4, 100000);  // RowsPerStrip
    entry(279, 4, 1);       // StripByteCounts
    // A zero offset ends the chain of directories, so the file has one page.
    put32(0);
    // Header 8 + count 2 + 8 entries of 12 + next offset 4 = 110 bytes. The 120 zero bytes bring
    // the file to 230, past the strip offset 200, so the one strip byte exists and the refusal has
    // to come from the claimed size.
    return bytes + QByteArray(120, '\0');
}

// A lossless WebP whose header claims 16384 × 16384 pixels (268 MP, over
// the limit), followed by a few bytes of picture data.
QByteArray HugeWebp() {
    QByteArray header(5, '\0');
    header[0] = 0x2F;  // the lossless signature
    // Width and height each sit in a 14-bit field, the second shifted up by 14. They are written
    // low byte first after the signature byte.
    const quint32 bits = 16383u | (16383u << 14);
    for (int i = 0; i < 4; ++i) header[1 + i] = char((bits >> (8 * i)) & 0xFF);
    // Sixteen zero bytes follow the five header bytes as the picture data inside the VP8L chunk.
    const QByteArray chunk = RiffChunk("VP8L", header + QByteArray(16, '\0'));
    QByteArray file("RIFF");
    // The RIFF size counts the 4 bytes of the WEBP tag plus the whole chunk, written low byte
    // first.
    const int size = 4 + static_cast<int>(chunk.size());
    for (int i = 0; i < 4; ++i) file += char((size >> (8 * i)) & 0xFF);
    return file + "WEBP" + chunk;
}

QImage greyRamp(int width, int height) {
    QImage picture(width, height, QImage::Format_Grayscale16);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint16*>(picture.scanLine(y));
        // A horizontal 16-bit ramp from 0 at x 0 to 65535 at the last column. Width must be at
        // least 2, since the step divides by width - 1. For width 64, x 1 gives 65535 / 63 = 1040.
        for (int x = 0; x < width; ++x) row[x] = static_cast<quint16>((x * 65535) / (width - 1));
    }
    return picture;
}

}  // namespace

class TestMoreInputFormats : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Every format: the pixels as stored (a lossy one close to them), the
    // colour model, transparency over the background.
    void decodesEachFormat_data() {
        // Each row gives the file name (upper-case extensions in some rows), the file bytes, the
        // expected RGB32 pixels, the largest allowed per-channel difference and whether the source
        // colour model is grey.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("grey");

        const QImage photo = testutils::photoLike(37, 23);
        QTest::newRow("PNG, 8-bit RGB") << "a.png" << QtPng(photo) << photo << 0 << false;
        const QImage band = withTranslucentBand(37, 23);
        QTest::newRow("PNG, alpha") << "a.PNG" << QtPng(band) << expectedOver(band) << 0 << false;
        // Tolerance 1 on the 16-bit rows allows the decoder's 16-to-8-bit rounding of the ramp to
        // differ by one level from Qt's own conversion.
        const QImage ramp = greyRamp(64, 5);
        QTest::newRow("PNG, 16-bit grey")
            << "a.png" << QtPng(ramp) << ramp.convertToFormat(QImage::Format_RGB32) << 1 << true;
        // Palette index 0 becomes fully transparent red. Pixels using it must come out as the
        // background, not red, which expectedOver gives once the palette picture is turned into
        // ARGB32.
        QImage palette = photo.convertToFormat(QImage::Format_Indexed8);
        QList<QRgb> colours = palette.colorTable();
        colours[0] = qRgba(255, 0, 0, 0);
        palette.setColorTable(colours);
        QTest::newRow("PNG, palette with a clear entry")
            << "a.png" << QtPng(palette)
            << expectedOver(palette.convertToFormat(QImage::Format_ARGB32)) << 0 << false;

        // TIFF rows are written by LibtiffBytes with its bits, grey and alpha options. The 16-bit
        // RGB row of an 8-bit photo must still decode back exactly.
        QTest::newRow("TIFF, 8-bit RGB") << "a.tif" << LibtiffBytes({photo}) << photo << 0 << false;
        QTest::newRow("TIFF, 16-bit RGB")
            << "a.TIFF" << LibtiffBytes({photo}, {.bits = 16}) << photo << 0 << false;
        const QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("TIFF, 8-bit grey")
            << "a.tiff" << LibtiffBytes({grey}, {.grey = true})
            << grey.convertToFormat(QImage::Format_RGB32) << 0 << true;
        QTest::newRow("TIFF, 16-bit grey")
            << "a.tif" << LibtiffBytes({ramp}, {.bits = 16, .grey = true})
            << ramp.convertToFormat(QImage::Format_RGB32) << 1 << true;
        QTest::newRow("TIFF, alpha")
            << "a.tif" << LibtiffBytes({band}, {.alpha = true}) << expectedOver(band) << 1 << false;
        // Two pages are stored, but only the first, the opaque photo, is expected, with no
        // tolerance.
        QTest::newRow("TIFF, the first of two pages")
            << "a.tif" << LibtiffBytes({photo, band}) << photo << 0 << false;

        QTest::newRow("WebP, lossless") << "a.webp" << LibwebpBytes(photo) << photo << 0 << false;
        QTest::newRow("WebP, lossless with alpha")
            << "a.WEBP" << LibwebpBytes(band) << expectedOver(band) << 0 << false;
        // The lossy row encodes a smooth grey ramp at quality 95 and allows 12 levels of
        // difference. It expects the RGB colour model although its pixels are grey.
        const QImage smooth = greyRamp(64, 8).convertToFormat(QImage::Format_RGB32);
        QTest::newRow("WebP, lossy")
            << "a.webp" << LibwebpBytes(smooth, 95) << smooth << 12 << false;
    }
    void decodesEachFormat() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        QFETCH(int, tolerance);
        QFETCH(bool, grey);
        if (bytes.isEmpty() && (name.endsWith(QLatin1String(".heic")) ||
                                name.endsWith(QLatin1String(".avif"), Qt::CaseInsensitive)))
            QSKIP("this libheif has no encoder for the format");
        // Every row that is not skipped must carry bytes to decode.
        QVERIFY(!bytes.isEmpty());
        testutils::Sandbox box;
        const QString path = box.write(name, bytes);
        // Decoded with kAll, so every format is taken and transparency is laid over kBackground.
        // The result must be RGB32, with the colour model the row names and an empty damage note.
        const DecodedPicture decoded = *LoadDecodedPicture(path, kAll);
        QCOMPARE(decoded.Pixels.format(), QImage::Format_RGB32);
        QCOMPARE(decoded.Pixels.size(), expected.size());
        // On failure the message gives the measured difference.
        QVERIFY2(
            testutils::maxChannelDifference(decoded.Pixels, expected) <= tolerance,
            qPrintable(QString::number(testutils::maxChannelDifference(decoded.Pixels, expected))));
        QCOMPARE(decoded.Metadata.ColourModel,
                 grey ? SourceColourModel::Gray : SourceColourModel::Rgb);
        QCOMPARE(decoded.Damage, QString());
    }

    // EXIF orientation 6 (turned a quarter clockwise to show): the picture
    // comes back upright, its metadata carried as the JPEG path carries it.
    void uprightWithItsMetadata_data() {
        using namespace metadatafixtures;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("exif");
        QTest::addColumn<QByteArray>("xmp");
        QTest::addColumn<QByteArray>("icc");
        // Stored 30 wide by 20 high, with orientation 6 in EXIF and the same value in the XMP
        // packet, so the decoded picture must come back 20 by 30.
        const QImage stored = testutils::photoLike(30, 20);
        ExifContent content;
        content.orientation = 6;
        const QByteArray exif = ExifBlock(content);
        const QByteArray xmp = XmpPacket(6);
        const QByteArray icc = IccProfile("RGB ", 300);
        // The iCCP payload is a profile name, its closing zero and a compression-method byte of
        // zero, then a zlib stream. qCompress puts four length bytes in front, which mid(4) drops.
        QTest::newRow("PNG") << "a.png"
                             << WithPngChunks(QtPng(stored),
                                              PngChunk("iCCP", QByteArray("ICC\0\0", 5) +
                                                                   qCompress(icc).mid(4)) +
                                                  PngChunk("eXIf", exif) + XmpPngChunk(xmp))
                             << exif << xmp << icc;
        QTest::newRow("TIFF") << "a.tif"
                              << LibtiffBytes({stored}, {.orientation = 6, .icc = icc, .xmp = xmp})
                              << exif << xmp << icc;
        QTest::newRow("WebP") << "a.webp"
                              << ExtendedWebp(LibwebpBytes(stored), 30, 20, icc, exif, xmp) << exif
                              << xmp << icc;
    }
    void uprightWithItsMetadata() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, exif);
        QFETCH(QByteArray, xmp);
        QFETCH(QByteArray, icc);
        testutils::Sandbox box;
        const DecodedPicture decoded = *LoadDecodedPicture(box.write(name, bytes), kAll);
        const QImage stored = testutils::photoLike(30, 20);
        QCOMPARE(decoded.Pixels.size(), QSize(20, 30));
        // Exact equality holds because all three rows are lossless. rotate(90) is the quarter
        // clockwise turn that orientation 6 asks for.
        QCOMPARE(decoded.Pixels, stored.transformed(QTransform().rotate(90)));
        // Only the orientation value is compared, not the EXIF bytes, because the TIFF row passes
        // orientation as an option rather than this block.
        QCOMPARE(ExifInteger(decoded.Metadata.Exif, "Exif.Image.Orientation"),
                 ExifInteger(exif, "Exif.Image.Orientation"));
        QCOMPARE(decoded.Metadata.Xmp, xmp);
        QCOMPARE(decoded.Metadata.IccProfile, icc);
    }

    // A HEIC or AVIF file's own transforms turn it upright; its EXIF
    // orientation, which says the same, is not applied a second time.
    void heifTransformsRuleOverExif_data() {
        // The compression format travels as an int column and is cast back for LibheifBytes.
        QTest::addColumn<int>("format");
        QTest::newRow("HEIC") << int(heif_compression_HEVC);
        QTest::newRow("AVIF") << int(heif_compression_AV1);
    }
    void heifTransformsRuleOverExif() {
        using namespace metadatafixtures;
        QFETCH(int, format);
        const QImage stored = softPicture(64, 48);
        ExifContent content;
        content.orientation = 6;
        const QByteArray exif = ExifBlock(content);
        const QByteArray xmp = XmpPacket(6);
        const QByteArray icc = IccProfile("RGB ", 300);
        const QByteArray bytes =
            LibheifBytes(stored, static_cast<heif_compression_format>(format),
                         {.orientation = 6, .exif = exif, .xmp = xmp, .icc = icc});
        // LibheifBytes gives empty bytes when the libheif in use cannot encode the format, and the
        // test is then skipped.
        if (bytes.isEmpty()) QSKIP("this libheif has no encoder for the format");
        testutils::Sandbox box;
        const QString name =
            format == heif_compression_HEVC ? QStringLiteral("a.heic") : QStringLiteral("a.avif");
        const DecodedPicture decoded = *LoadDecodedPicture(box.write(name, bytes), kAll);
        // 48 by 64 is the 64 by 48 picture turned once. Turning it again by EXIF would make a half
        // turn and bring back 64 by 48.
        QCOMPARE(decoded.Pixels.size(), QSize(48, 64));
        // 16 levels allow for the lossy coding of the smooth picture.
        QVERIFY(testutils::maxChannelDifference(decoded.Pixels,
                                                stored.transformed(QTransform().rotate(90))) <= 16);
        // EXIF orientation stays 6 in the carried metadata even though the pixels are already
        // upright.
        QCOMPARE(ExifInteger(decoded.Metadata.Exif, "Exif.Image.Orientation"), 6);
        QCOMPARE(decoded.Metadata.Xmp, xmp);
        QCOMPARE(decoded.Metadata.IccProfile, icc);
    }

    // With the choice off, nothing changes: a folder gives JPEG and BMP only,
    // and a named PNG is refused as before.
    void takenOnlyWhenAskedFor() {
        testutils::Sandbox box;
        box.write(QStringLiteral("a.jpg"), testutils::libjpegBytes(testutils::photoLike(8, 8)));
        box.write(QStringLiteral("b.png"), QtPng(testutils::photoLike(8, 8)));
        QStringList plain;
        // The same folder is scanned twice; only AllFormats adds b.png, listed after a.jpg.
        ScanFolder(box.path(), plain, PictureInputs::JpegAndBmp);
        QCOMPARE(plain, QStringList{box.path(QStringLiteral("a.jpg"))});
        QStringList all;
        ScanFolder(box.path(), all, PictureInputs::AllFormats);
        QCOMPARE(all, (QStringList{box.path(QStringLiteral("a.jpg")),
                                   box.path(QStringLiteral("b.png"))}));
        // Loaded without options, which must refuse the PNG and name the two taken formats in the
        // message.
        const Result<DecodedPicture> png = LoadDecodedPicture(box.path(QStringLiteral("b.png")));
        QVERIFY2(!png, "a PNG opened without the choice");
        QVERIFY(png.Problem().Message.contains(QStringLiteral("only JPEG (.jpg, .jpeg) and BMP")));
    }

    // A batch run stamps a PNG source when its job takes all formats, and
    // the result's transparent parts show the background colour.
    void aBatchStampsAPngSource() {
        testutils::Sandbox box;
        const QString source =
            box.write(QStringLiteral("shot.png"), QtPng(withTranslucentBand(64, 48)));
        StampJob job;
        job.Style = testutils::designedStyle(QStringLiteral("Mark"));
        job.Style.BackgroundColor = kBackground;
        job.FormatIndex = 3;  // PNG
        job.MakeBackup = true;
        // The same job runs first with JpegAndBmp, where the PNG source must fail, then with
        // AllFormats, where it must succeed. The result read after the loop comes from the second
        // run.
        for (const PictureInputs inputs : {PictureInputs::JpegAndBmp, PictureInputs::AllFormats}) {
            job.Inputs = inputs;
            const BatchPlan plan = MakeBatchPlan({source}, job.FormatIndex, true, nullptr);
            const StampOutcome outcome = StampFile(plan.Files[0], job);
            QCOMPARE(outcome.Succeeded(), inputs == PictureInputs::AllFormats);
        }
        const QImage result(box.path(QStringLiteral("shot_wtm.png")));
        // Row 46 of 48 lies in the band starting at row 24, so the expected pixel is the photo's
        // colour at alpha 96 over the job's background.
        QCOMPARE(result.pixel(1, 46), over(testutils::photoLike(64, 48).pixel(1, 46), 96));
    }

    // Hostile and damaged files are refused with a message naming the file,
    // before anything large is allocated.
    void hostileFilesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = QtPng(testutils::photoLike(40, 30));
        QTest::newRow("PNG cut short") << "cut.png" << png.left(png.size() / 2);
        QByteArray crc = png;
        // 8 signature bytes, then IHDR's length (4), type (4) and data (13), put byte 29 at the
        // first byte of its CRC. Flipping bits there leaves the layout whole but the checksum
        // wrong.
        crc[29] = char(crc[29] ^ 0x55);  // inside IHDR's CRC
        QTest::newRow("PNG with a wrong CRC") << "crc.png" << crc;
        // Keeps the signature and writes a new IHDR with 13 data bytes. It then skips the old
        // IHDR's 25 bytes (8 + 25 = 33) and keeps the rest of the file.
        QByteArray huge =
            png.left(8) +
            PngChunk("IHDR",
                     QByteArray("\x00\x01\x86\xA0\x00\x01\x86\xA0\x08\x06\x00\x00\x00", 13)) +
            png.mid(33);
        QTest::newRow("PNG claiming 100000 x 100000") << "huge.png" << huge;
        QTest::newRow("not a PNG") << "text.png" << QByteArray("hello, world\n");
        const QByteArray tiff = LibtiffBytes({testutils::photoLike(40, 30)});
        QTest::newRow("TIFF cut short") << "cut.tif" << tiff.left(tiff.size() / 2);
        QTest::newRow("CMYK TIFF")
            << "cmyk.tif" << LibtiffBytes({testutils::photoLike(8, 8)}, {.cmyk = true});
        QTest::newRow("TIFF claiming 100000 x 100000") << "huge.tif" << HugeTiff();
        QTest::newRow("not a TIFF") << "text.tif" << QByteArray("hello, world\n");
        const QByteArray webp = LibwebpBytes(testutils::photoLike(40, 30));
        QTest::newRow("WebP cut short") << "cut.webp" << webp.left(webp.size() / 2);
        QTest::newRow("WebP claiming 16384 x 16384") << "huge.webp" << HugeWebp();
        QTest::newRow("not a WebP") << "text.webp" << QByteArray("hello, world\n");
        // HEIC and AVIF rows are added only when this libheif can encode them; the not-a-HEIC row
        // needs no encoder.
        const QByteArray heic = LibheifBytes(softPicture(64, 48), heif_compression_HEVC);
        if (!heic.isEmpty())
            QTest::newRow("HEIC cut short") << "cut.heic" << heic.left(heic.size() / 2);
        const QByteArray avif = LibheifBytes(softPicture(64, 48), heif_compression_AV1);
        if (!avif.isEmpty())
            QTest::newRow("AVIF cut short") << "cut.avif" << avif.left(avif.size() / 2);
        QTest::newRow("not a HEIC") << "text.heic" << QByteArray("hello, world\n");
    }
    void hostileFilesAreRefused() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        testutils::Sandbox box;
        const QString path = box.write(name, bytes);
        // Every row must fail, and its message must hold the full sandbox path of the file.
        const Result<DecodedPicture> decoded = LoadDecodedPicture(path, kAll);
        QVERIFY2(!decoded, "a hostile file opened");
        QVERIFY2(decoded.Problem().Message.contains(path), qPrintable(decoded.Problem().Message));
    }
};

QTEST_MAIN(TestMoreInputFormats)
#include "test_more_input_formats.moc"
