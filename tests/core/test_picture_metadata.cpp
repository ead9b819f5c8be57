/*
 * Checks that pictures load upright and that their EXIF, XMP, IPTC and ICC metadata carry into
 * JPEG, PNG and PDF results, fitted to the written pixels. Each test builds a JPEG from
 * StoredBlocks with chosen metadata segments and writes it into a sandbox. It loads the file
 * through LoadDecodedPicture, then passes the Pixels and Metadata to a writer or exporter. The
 * output is read back with Exiv2, with libspng, and with exiftool when it is installed.
 * BlockLetters turns pixels back into block letters, so an orientation can be compared as a short
 * string such as "DA/EB/FC".
 */
#include <spng.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "core/export/jpeg_decode_check.h"
#include "core/export/picture_exports.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/image/result_metadata.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

namespace {

// Side of each square colour block in pixels; the stored picture is 3 by 2 blocks, so 48 by 32,
// and BlockLetters steps by the same size.
constexpr int kBlock = 16;

// Six blocks of distinct colours, three across and two down, as stored:
//   A B C
//   D E F
const QList<QRgb> kBlockColours = {qRgb(230, 20, 20),  qRgb(20, 200, 20),  qRgb(20, 20, 230),
                                   qRgb(230, 230, 20), qRgb(230, 20, 230), qRgb(20, 230, 230)};

// Paints the six colours in stored order: block i sits at column i % 3 and row i / 3, so block 4
// (E) fills x 16 to 31 and y 16 to 31.
QImage StoredBlocks() {
    QImage picture(3 * kBlock, 2 * kBlock, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i)
        for (int y = 0; y < kBlock; ++y)
            for (int x = 0; x < kBlock; ++x)
                picture.setPixel((i % 3) * kBlock + x, (i / 3) * kBlock + y, kBlockColours[i]);
    return picture;
}

// The block letters of a picture made of kBlock-sized blocks, rows separated
// by "/", read at each block's centre; "?" for a colour that is no block's.
QString BlockLetters(const QImage& picture) {
    QString letters;
    // Counts whole blocks only, so an upright 32 by 48 result gives two letters per row and three
    // rows, as in "DA/EB/FC".
    for (int by = 0; by < picture.height() / kBlock; ++by) {
        if (by > 0) letters += QLatin1Char('/');
        for (int bx = 0; bx < picture.width() / kBlock; ++bx) {
            // Reads the centre pixel, away from block edges where JPEG compression mixes
            // neighbouring colours; for block (1, 0) that is pixel (24, 8).
            const QRgb seen = picture.pixel(bx * kBlock + kBlock / 2, by * kBlock + kBlock / 2);
            QChar letter = QLatin1Char('?');
            for (int i = 0; i < 6; ++i) {
                const QRgb c = kBlockColours[i];
                // Each channel must be within 23 of a block colour. Any two block colours differ
                // by 210 in some channel, so at most one can match, and compression noise under
                // the tolerance still reads as the right letter.
                if (qAbs(qRed(seen) - qRed(c)) < 24 && qAbs(qGreen(seen) - qGreen(c)) < 24 &&
                    qAbs(qBlue(seen) - qBlue(c)) < 24)
                    letter = QLatin1Char(char('A' + i));
            }
            letters += letter;
        }
    }
    return letters;
}

// Lower-case hex of the SHA-256 digest, the form the pinned hashes in
// emptyMetadataWritesTheEarlierBytes are written in.
QByteArray Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The picture the byte pins were taken from: a gradient with hard edges.
QImage PinnedPattern() {
    // Red and green rise smoothly while the XOR term makes blue jump; for example, pixel (3, 1) is
    // qRgb(21, 9, 10).
    QImage p(37, 29, QImage::Format_RGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            p.setPixel(x, y, qRgb((x * 7) % 256, (y * 9) % 256, ((x ^ y) * 5) % 256));
    return p;
}

// A photo-like source with every kind of metadata: EXIF turned a quarter
// (orientation 6) with a thumbnail and the stored dimensions, XMP saying the
// same, IPTC inside a Photoshop block that also holds a thumbnail, and an
// RGB profile.
struct FullSource {
    // A 3000-byte RGB profile; the PNG test looks for "3000 bytes" in exiftool's description of
    // it.
    QByteArray icc = IccProfile("RGB ", 3000);
    QByteArray bytes;
    FullSource() {
        const QImage stored = StoredBlocks();
        // Orientation 6 with a thumbnail and the stored 48 by 32 size, so a written result must
        // swap the dimensions to 32 by 48 and drop the thumbnail.
        QList<Segment> segments = {ExifSegment(ExifBlock({6, true, stored.size()})),
                                   XmpSegment(XmpPacket(6)), PhotoshopSegment(IptcRecords())};
        segments += IccSegments(icc);
        // The segments go into a plain libjpeg encoding of the stored blocks, so the pixels are
        // stored unturned and only the metadata says how to turn them.
        bytes = WithSegments(testutils::libjpegBytes(stored), segments);
    }
};

// The bytes of the JPEG embedded in a one-page PDF.
QByteArray EmbeddedJpeg(const QByteArray& pdf) {
    // Finds the first "stream\n" after the DCTDecode filter name and skips its seven bytes, so
    // start is the first byte of the JPEG data.
    const qsizetype start = pdf.indexOf("stream\n", pdf.indexOf("/DCTDecode")) + 7;
    // The data ends where "endstream" begins; any line break before that word stays in the
    // returned bytes.
    const qsizetype end = pdf.indexOf("endstream", start);
    return pdf.mid(start, end - start);
}

bool HasExiftool() {
    // The exiftool checks run only when an executable of that name is on the search path;
    // otherwise the test is skipped after its Exiv2 checks.
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

// exiftool's view of one tag ("-s3" prints the bare value).
QString Exiftool(const QString& path, const QString& tag) {
    QProcess process;
    // -n prints raw numbers instead of exiftool's readable names, so Orientation reads "1" and not
    // a phrase.
    process.start(QStringLiteral("exiftool"),
                  {QStringLiteral("-s3"), QStringLiteral("-n"), QLatin1Char('-') + tag, path});
    // Waits up to 30 seconds; a process that never starts gives no output, which compares as the
    // empty string.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Raw payloads of the three PNG chunks the writers may add; an absent chunk stays an empty array,
// which the tests compare against QByteArray().
struct PngChunks {
    QByteArray exif;
    QByteArray icc;
    QByteArray xmp;
};

PngChunks ReadPngChunks(const QString& path) {
    const QByteArray bytes = testutils::readAll(path);
    // Parses the whole file from memory with libspng; a getter that does not return 0 leaves its
    // field empty.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.constData(), static_cast<size_t>(bytes.size()));
    PngChunks chunks;
    spng_ihdr ihdr{};
    spng_get_ihdr(ctx, &ihdr);
    spng_exif exif{};
    if (spng_get_exif(ctx, &exif) == 0)
        chunks.exif = QByteArray(exif.data, static_cast<qsizetype>(exif.length));
    spng_iccp iccp{};
    if (spng_get_iccp(ctx, &iccp) == 0)
        chunks.icc = QByteArray(iccp.profile, static_cast<qsizetype>(iccp.profile_len));
    uint32_t count = 0;
    // Asks first for the count with a null array, then fills a vector of that size; only the text
    // chunk with the XMP keyword is kept.
    if (spng_get_text(ctx, nullptr, &count) == 0 && count > 0) {
        std::vector<spng_text> texts(count);
        spng_get_text(ctx, texts.data(), &count);
        for (const spng_text& text : texts)
            if (qstrcmp(text.keyword, "XML:com.adobe.xmp") == 0)
                chunks.xmp = QByteArray(text.text, static_cast<qsizetype>(text.length));
    }
    spng_ctx_free(ctx);
    return chunks;
}

}  // namespace

class TestPictureMetadata : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs once before all tests; the Exiv2 read-backs below rely on it having run.
    void initTestCase() { PrepareExiv2(); }

    void loadsUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("upright");
        // Written from the tag's definition: where stored row 0 and column 0 go.
        QTest::newRow("1 as stored") << 1 << "ABC/DEF";
        QTest::newRow("2 mirrored") << 2 << "CBA/FED";
        QTest::newRow("3 half turn") << 3 << "FED/CBA";
        QTest::newRow("4 mirrored top to bottom") << 4 << "DEF/ABC";
        // Orientations 5 to 8 swap width and height, so the upright picture is two blocks wide and
        // three tall; for 6, the stored row A B C becomes the right-hand column read top to
        // bottom.
        QTest::newRow("5 transposed") << 5 << "AD/BE/CF";
        QTest::newRow("6 quarter clockwise") << 6 << "DA/EB/FC";
        QTest::newRow("7 transversed") << 7 << "FC/EB/DA";
        QTest::newRow("8 quarter anticlockwise") << 8 << "CF/BE/AD";
    }
    void loadsUpright() {
        QFETCH(int, orientation);
        QFETCH(QString, upright);
        testutils::Sandbox sandbox;
        const QString path =
            sandbox.write(QStringLiteral("photo.jpg"),
                          WithSegments(testutils::libjpegBytes(StoredBlocks()),
                                       {ExifSegment(ExifBlock({orientation, false, QSize()}))}));
        const DecodedPicture decoded = *LoadDecodedPicture(path);
        // Pixels come back already turned, so no later step has to read the orientation again.
        QCOMPARE(BlockLetters(decoded.Pixels), upright);
        QCOMPARE(decoded.Pixels.format(), QImage::Format_RGB32);
        // LoadPicture returns only pixels and must turn them the same way as LoadDecodedPicture.
        QCOMPARE(BlockLetters(*LoadPicture(path)), upright);
        // The preview and the texture loader turn it the same way.
        QCOMPARE(BlockLetters(*DecodeAnyPicture(path)), upright);
        // A 4 by 4 preview is too small to read blocks from, so only its shape is compared. It is
        // wider than tall exactly when the upright letters run three per row (first "/" at index
        // 3), as for orientations 1 to 4.
        const QImage preview = *DecodeThumbnailSource(path, QSize(4, 4));
        QCOMPARE(preview.width() > preview.height(), upright.indexOf(QLatin1Char('/')) == 3);
    }

    void missingOrOutOfRangeOrientationLoadsAsStored_data() {
        QTest::addColumn<QByteArray>("exif");
        QTest::newRow("no EXIF") << QByteArray();
        QTest::newRow("no Orientation tag") << ExifBlock({0, false, QSize()});
        QTest::newRow("0") << ExifBlock({0 + 0, false, QSize()});
        QTest::newRow("9") << ExifBlock({9, false, QSize()});
        QTest::newRow("65535") << ExifBlock({65535, false, QSize()});
        // Bytes that are not a TIFF header must be ignored like a missing tag rather than fail the
        // load.
        QTest::newRow("not TIFF") << QByteArray("garbage that is not a TIFF header");
    }
    void missingOrOutOfRangeOrientationLoadsAsStored() {
        QFETCH(QByteArray, exif);
        testutils::Sandbox sandbox;
        QList<Segment> segments;
        // An empty row means no EXIF segment at all, not an empty one.
        if (!exif.isEmpty()) segments << ExifSegment(exif);
        const QString path =
            sandbox.write(QStringLiteral("photo.jpg"),
                          WithSegments(testutils::libjpegBytes(StoredBlocks()), segments));
        // Every case must load as stored, ABC/DEF, with no turn applied.
        QCOMPARE(BlockLetters(LoadDecodedPicture(path)->Pixels), QStringLiteral("ABC/DEF"));
    }

    void readsEveryBlock() {
        testutils::Sandbox sandbox;
        const FullSource source;
        const DecodedPicture decoded =
            *LoadDecodedPicture(sandbox.write(QStringLiteral("photo.jpg"), source.bytes));
        QCOMPARE(decoded.Metadata.IccProfile, source.icc);
        QCOMPARE(decoded.Metadata.Iptc, IptcRecords());
        QCOMPARE(decoded.Metadata.Xmp, XmpPacket(6));
        // Exif holds the TIFF data itself, starting with the little-endian "II*" header rather
        // than the "Exif" segment prefix.
        QVERIFY(decoded.Metadata.Exif.startsWith("II*"));
        QCOMPARE(decoded.Metadata.ColourModel, SourceColourModel::Rgb);
        // Damage is empty for an undamaged source; damagedSourceIsReported shows it filled.
        QVERIFY(decoded.Damage.isEmpty());
    }

    void bmpHasNoMetadata() {
        testutils::Sandbox sandbox;
        const QString path = sandbox.path(QStringLiteral("plain.bmp"));
        // WriteBmpFile writes no metadata, so the loaded metadata must be empty.
        WriteBmpFile(StoredBlocks(), path);
        const DecodedPicture decoded = *LoadDecodedPicture(path);
        QVERIFY(decoded.Metadata.IsEmpty());
        QCOMPARE(BlockLetters(decoded.Pixels), QStringLiteral("ABC/DEF"));
    }

    void jpegResultKeepsMetadataFittedToTheResult() {
        testutils::Sandbox sandbox;
        const FullSource source;
        const DecodedPicture decoded =
            *LoadDecodedPicture(sandbox.write(QStringLiteral("photo.jpg"), source.bytes));
        const QString result = sandbox.path(QStringLiteral("result.jpg"));
        // ExportJpeg receives pixels already turned upright, so it must set the orientation to 1,
        // write the upright size and drop the stale EXIF thumbnail.
        ExportJpeg(decoded.Pixels, result, decoded.Metadata);

        ReadBack back = ReadWithExiv2(result);
        QCOMPARE(ExifString(back.exif, "Exif.Image.Make"), QStringLiteral("Marquetta Test Camera"));
        QCOMPARE(ExifString(back.exif, "Exif.Image.Orientation"), QStringLiteral("1"));
        // The stored picture is 48 by 32; turned by orientation 6, it is 32 wide and 48 tall.
        QCOMPARE(ExifString(back.exif, "Exif.Photo.PixelXDimension"), QStringLiteral("32"));
        QCOMPARE(ExifString(back.exif, "Exif.Photo.PixelYDimension"), QStringLiteral("48"));
        // A zero-size copy means no EXIF thumbnail was written.
        QCOMPARE(Exiv2::ExifThumbC(back.exif).copy().size_, 0);
        QCOMPARE(back.xmp["Xmp.tiff.Orientation"].toString(), std::string("1"));
        QVERIFY(back.xmp["Xmp.dc.title"].toString().find("Harbour at dawn") != std::string::npos);
        QCOMPARE(back.iptc["Iptc.Application2.Caption"].toString(),
                 std::string("Boats in the harbour"));
        QCOMPARE(back.icc, source.icc);
        // Only the IPTC records go into the Photoshop block: its thumbnail stays behind.
        const QByteArray bytes = testutils::readAll(result);
        QVERIFY(!bytes.contains(ThumbnailJpeg()));
        // The result reads back upright, with nothing left to turn.
        QCOMPARE(BlockLetters(*LoadPicture(result)), QStringLiteral("DA/EB/FC"));

        // Skipping here still keeps the Exiv2 checks above, which have already run.
        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        QCOMPARE(Exiftool(result, QStringLiteral("Orientation")), QStringLiteral("1"));
        QCOMPARE(Exiftool(result, QStringLiteral("Make")), QStringLiteral("Marquetta Test Camera"));
        // An absent tag prints nothing, so the empty string means the thumbnail is gone.
        QCOMPARE(Exiftool(result, QStringLiteral("ThumbnailImage")), QString());
        QCOMPARE(Exiftool(result, QStringLiteral("PhotoshopThumbnail")), QString());
        QCOMPARE(Exiftool(result, QStringLiteral("Caption-Abstract")),
                 QStringLiteral("Boats in the harbour"));
        QCOMPARE(Exiftool(result, QStringLiteral("ExifImageWidth")), QStringLiteral("32"));
    }

    void largeProfileIsSplitAndJoined() {
        testutils::Sandbox sandbox;
        // A segment length is 16 bits, so a 150000-byte profile cannot fit in one JPEG segment.
        // The reader must join the parts and the writer split them again in order.
        const QByteArray icc = IccProfile("RGB ", 150000);
        const QString path =
            sandbox.write(QStringLiteral("photo.jpg"),
                          WithSegments(testutils::libjpegBytes(StoredBlocks()), IccSegments(icc)));
        const DecodedPicture decoded = *LoadDecodedPicture(path);
        QCOMPARE(decoded.Metadata.IccProfile, icc);
        const QString result = sandbox.path(QStringLiteral("result.jpg"));
        WriteJpegFile(decoded.Pixels, result, decoded.Metadata);
        QCOMPARE(ReadWithExiv2(result).icc, icc);
    }

    void pngResultKeepsProfileExifAndXmp() {
        testutils::Sandbox sandbox;
        const FullSource source;
        const DecodedPicture decoded =
            *LoadDecodedPicture(sandbox.write(QStringLiteral("photo.jpg"), source.bytes));
        const QString result = sandbox.path(QStringLiteral("result.png"));
        // ExportPng reports success in Written and a reason in Detail, which is printed if the
        // write failed.
        const ExportOutcome outcome = ExportPng(decoded.Pixels, result, decoded.Metadata);
        QVERIFY2(outcome.Written, qPrintable(outcome.Detail));

        const PngChunks chunks = ReadPngChunks(result);
        QCOMPARE(chunks.icc, source.icc);
        Exiv2::ExifData exif;
        // Decodes the eXIf payload as plain TIFF data. Orientation 1 and a zero-size thumbnail
        // show that the PNG path fits EXIF to the result as the JPEG path does.
        Exiv2::ExifParser::decode(exif,
                                  reinterpret_cast<const Exiv2::byte*>(chunks.exif.constData()),
                                  static_cast<uint32_t>(chunks.exif.size()));
        QCOMPARE(ExifString(exif, "Exif.Image.Make"), QStringLiteral("Marquetta Test Camera"));
        QCOMPARE(ExifString(exif, "Exif.Image.Orientation"), QStringLiteral("1"));
        QCOMPARE(Exiv2::ExifThumbC(exif).copy().size_, 0);
        QVERIFY(chunks.xmp.contains("Harbour at dawn"));
        // PNG is lossless, so the written pixels must match the decoded ones exactly.
        QCOMPARE(testutils::maxChannelDifference(QImage(result), decoded.Pixels), 0);

        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        QCOMPARE(Exiftool(result, QStringLiteral("Make")), QStringLiteral("Marquetta Test Camera"));
        QCOMPARE(Exiftool(result, QStringLiteral("Orientation")), QStringLiteral("1"));
        QVERIFY(
            Exiftool(result, QStringLiteral("ICC_Profile")).contains(QLatin1String("3000 bytes")));
        QCOMPARE(Exiftool(result, QStringLiteral("XMP-dc:Title")),
                 QStringLiteral("Harbour at dawn"));
    }

    void pdfEmbedsTheJpegWithItsMetadata() {
        testutils::Sandbox sandbox;
        const FullSource source;
        const DecodedPicture decoded =
            *LoadDecodedPicture(sandbox.write(QStringLiteral("photo.jpg"), source.bytes));
        const Result<PdfExportOutcome> outcome =
            ExportPdf(decoded.Pixels, sandbox.path(QStringLiteral("result.pdf")), false, QString(),
                      decoded.Metadata);
        QVERIFY(outcome);
        QCOMPARE(outcome->ResultCode, -2);
        // Cuts the JPEG out of the PDF and writes it as its own file, so Exiv2 and the decode
        // check can read it.
        const QString embedded = sandbox.write(
            QStringLiteral("embedded.jpg"),
            EmbeddedJpeg(testutils::readAll(sandbox.path(QStringLiteral("result.pdf")))));
        ReadBack back = ReadWithExiv2(embedded);
        QCOMPARE(ExifString(back.exif, "Exif.Image.Make"), QStringLiteral("Marquetta Test Camera"));
        QCOMPARE(ExifString(back.exif, "Exif.Image.Orientation"), QStringLiteral("1"));
        QCOMPARE(back.icc, source.icc);
        QCOMPARE(back.iptc["Iptc.Application2.Caption"].toString(),
                 std::string("Boats in the harbour"));
        // The embedded JPEG must also decode without any libjpeg warning.
        QVERIFY(JpegDecodeProblem(embedded) == std::nullopt);
    }

    void profileOnlyForRgbColours_data() {
        QTest::addColumn<int>("ink");
        QTest::addColumn<QByteArray>("space");
        QTest::addColumn<bool>("attached");
        // A profile is kept only when the source pixels are RGB and the profile says RGB; a
        // mismatch in either direction, or gray, drops it.
        QTest::newRow("RGB source, RGB profile")
            << int(testutils::JpegInk::Rgb) << QByteArray("RGB ") << true;
        QTest::newRow("CMYK source, CMYK profile")
            << int(testutils::JpegInk::CmykAdobe) << QByteArray("CMYK") << false;
        QTest::newRow("YCCK source, CMYK profile")
            << int(testutils::JpegInk::YcckAdobe) << QByteArray("CMYK") << false;
        QTest::newRow("CMYK source, mislabelled RGB profile")
            << int(testutils::JpegInk::CmykAdobe) << QByteArray("RGB ") << false;
        QTest::newRow("RGB source, CMYK profile")
            << int(testutils::JpegInk::Rgb) << QByteArray("CMYK") << false;
        QTest::newRow("gray source, gray profile")
            << int(testutils::JpegInk::Gray) << QByteArray("GRAY") << false;
    }
    void profileOnlyForRgbColours() {
        QFETCH(int, ink);
        QFETCH(QByteArray, space);
        QFETCH(bool, attached);
        testutils::Sandbox sandbox;
        // A 600-byte profile whose colour-space field is the row's space.
        const QByteArray icc = IccProfile(space, 600);
        testutils::JpegEncoding encoding;
        encoding.ink = static_cast<testutils::JpegInk>(ink);
        // The EXIF segment lets the Make check below show that the rest of the metadata still
        // passes when the profile is dropped.
        QList<Segment> segments = {ExifSegment(ExifBlock({1, false, QSize()}))};
        segments += IccSegments(icc);
        const QString path = sandbox.write(
            QStringLiteral("photo.jpg"),
            WithSegments(testutils::libjpegBytes(StoredBlocks(), encoding), segments));
        const DecodedPicture decoded = *LoadDecodedPicture(path);
        // The decoder keeps the profile whatever its space; only the writers decide whether it
        // fits the pixels.
        QCOMPARE(decoded.Metadata.IccProfile, icc);

        const QString jpeg = sandbox.path(QStringLiteral("result.jpg"));
        WriteJpegFile(decoded.Pixels, jpeg, decoded.Metadata);
        ReadBack back = ReadWithExiv2(jpeg);
        // An expected empty array stands for no profile in the result.
        QCOMPARE(back.icc, attached ? icc : QByteArray());
        QCOMPARE(ExifString(back.exif, "Exif.Image.Make"), QStringLiteral("Marquetta Test Camera"));

        const QString png = sandbox.path(QStringLiteral("result.png"));
        WritePngFile(decoded.Pixels, png, decoded.Metadata);
        QCOMPARE(ReadPngChunks(png).icc, attached ? icc : QByteArray());
    }

    void stripWritesThePlainBytes() {
        testutils::Sandbox sandbox;
        const FullSource source;
        const DecodedPicture decoded =
            *LoadDecodedPicture(sandbox.write(QStringLiteral("photo.jpg"), source.bytes));
        // Strip yields empty metadata, while Keep carries the EXIF block over unchanged.
        const PictureMetadata stripped = MetadataForResult(decoded.Metadata, MetadataChoice::Strip);
        QVERIFY(stripped.IsEmpty());
        QCOMPARE(MetadataForResult(decoded.Metadata, MetadataChoice::Keep).Exif,
                 decoded.Metadata.Exif);

        // The paths have no extension; ExportJpeg adds ".jpg", which is why the files are read
        // back as stripped.jpg and plain.jpg.
        ExportJpeg(decoded.Pixels, sandbox.path(QStringLiteral("stripped")), stripped);
        ExportJpeg(decoded.Pixels, sandbox.path(QStringLiteral("plain")));
        const QByteArray strippedBytes =
            testutils::readAll(sandbox.path(QStringLiteral("stripped.jpg")));
        // Empty metadata and no metadata argument must give byte-identical files, with neither an
        // EXIF nor an ICC segment.
        QCOMPARE(strippedBytes, testutils::readAll(sandbox.path(QStringLiteral("plain.jpg"))));
        QVERIFY(!strippedBytes.contains("Exif"));
        QVERIFY(!strippedBytes.contains("ICC_PROFILE"));
    }

    // Pinned before metadata existed: writing without metadata must not
    // change a byte of what the writers wrote then (libjpeg-turbo 2.1.5,
    // libspng 0.7.3 of Debian 12).
    void emptyMetadataWritesTheEarlierBytes_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("sha256");
        QTest::newRow("jpeg")
            << "jpg"
            << QByteArray("406ad278f1367208c50513d7605f3f8b2fd6597584ee790adcc6862c8038250c");
        QTest::newRow("png")
            << "png"
            << QByteArray("eef0893862db61507121241b72c4caff7dd1f412c1ff8b21b1498b8ae4bbbc0f");
    }
    void emptyMetadataWritesTheEarlierBytes() {
        QFETCH(QString, extension);
        QFETCH(QByteArray, sha256);
        testutils::Sandbox sandbox;
        const QString withEmpty = sandbox.path(QStringLiteral("empty.") + extension);
        const QString without = sandbox.path(QStringLiteral("without.") + extension);
        // Each format writes the pattern twice, once with an empty PictureMetadata and once
        // through the overload without one; both must hash to the pinned value.
        if (extension == QLatin1String("jpg")) {
            WriteJpegFile(PinnedPattern(), withEmpty, PictureMetadata());
            WriteJpegFile(PinnedPattern(), without);
        } else {
            WritePngFile(PinnedPattern(), withEmpty, PictureMetadata());
            WritePngFile(PinnedPattern(), without);
        }
        QCOMPARE(Sha256(testutils::readAll(withEmpty)), sha256);
        QCOMPARE(Sha256(testutils::readAll(without)), sha256);
    }

    void damagedSourceIsReported_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("cause");
        QTest::newRow("clean") << "clean" << QString();
        QTest::newRow("cut short") << "cut"
                                   << "Premature end of JPEG file";
        QTest::newRow("marker inside the scan")
            << "marker"
            << "Corrupt JPEG data: premature end of data segment";
    }
    void damagedSourceIsReported() {
        QFETCH(QString, damage);
        QFETCH(QString, cause);
        testutils::Sandbox sandbox;
        // Scales the pattern to 160 by 120 so the size expected after a damaged decode is known.
        QByteArray bytes = testutils::libjpegBytes(PinnedPattern().scaled(160, 120));
        // Cutting at half keeps the headers and part of the scan.
        if (damage == QLatin1String("cut")) bytes.truncate(bytes.size() / 2);
        // Inserts two bytes three quarters of the way in, inside the compressed scan data.
        if (damage == QLatin1String("marker")) bytes.insert(bytes.size() * 3 / 4, "\xFF\xD3");
        const QString path = sandbox.write(QStringLiteral("photo.jpg"), bytes);

        const DecodedPicture decoded = *LoadDecodedPicture(path);
        // Damage holds libjpeg's warning text, and the load still returns a 160 by 120 picture
        // instead of failing.
        QCOMPARE(decoded.Damage, cause);
        QCOMPARE(decoded.Pixels.size(), QSize(160, 120));

        // JpegDecodeProblem reports the same cause on its own and names the file as well.
        const std::optional<QString> problem = JpegDecodeProblem(path);
        if (cause.isEmpty()) {
            QVERIFY(!problem);
        } else {
            QVERIFY(problem);
            QVERIFY(problem->contains(path));
            QVERIFY(problem->contains(cause));
        }
    }

    void decodeProblemOfWhatIsNoJpeg() {
        testutils::Sandbox sandbox;
        // A BMP under a .jpg name must still be reported, and the message names the file.
        const QString bmp = sandbox.path(QStringLiteral("plain.jpg"));
        WriteBmpFile(StoredBlocks(), bmp);
        const std::optional<QString> notJpeg = JpegDecodeProblem(bmp);
        QVERIFY(notJpeg);
        QVERIFY(notJpeg->contains(bmp));
        // A path that does not exist is reported too, and the message names it.
        const std::optional<QString> missing =
            JpegDecodeProblem(sandbox.path(QStringLiteral("gone.jpg")));
        QVERIFY(missing);
        QVERIFY(missing->contains(QStringLiteral("gone.jpg")));
    }

    // An unreadable EXIF block is left out; so is an unreadable XMP packet
    // that names what a result changes (one that names nothing of it is
    // carried as it is: see test_xmp_encodings).
    void unreadableBlocksAreLeftOut() {
        testutils::Sandbox sandbox;
        const QString path = sandbox.write(
            QStringLiteral("photo.jpg"),
            WithSegments(testutils::libjpegBytes(StoredBlocks()),
                         {ExifSegment(QByteArray("MM\0*\0\0\0\x08\xFF\xFF", 10)),
                          XmpSegment(QByteArray("<x:xmpmeta unclosed tiff:Orientation=\"6\"")),
                          PhotoshopSegment(IptcRecords())}));
        const DecodedPicture decoded = *LoadDecodedPicture(path);
        const QString result = sandbox.path(QStringLiteral("result.jpg"));
        WriteJpegFile(decoded.Pixels, result, decoded.Metadata);
        const QByteArray bytes = testutils::readAll(result);
        // The unreadable XMP packet is dropped rather than copied into the result.
        QVERIFY(!bytes.contains("<x:xmpmeta unclosed"));
        // MetadataLeftOut reports what was dropped, so it is not empty here.
        QVERIFY(!MetadataLeftOut(decoded.Metadata).isEmpty());
        QCOMPARE(ReadWithExiv2(result).iptc["Iptc.Application2.Caption"].toString(),
                 std::string("Boats in the harbour"));
        // The orientation in the unreadable XMP packet is not applied, so the result stays as
        // stored.
        QCOMPARE(BlockLetters(*LoadPicture(result)), QStringLiteral("ABC/DEF"));
    }
};

// Creates a QCoreApplication rather than a GUI application before running the slots.
QTEST_GUILESS_MAIN(TestPictureMetadata)
#include "test_picture_metadata.moc"
