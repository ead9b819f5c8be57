/*
 * Checks the picture decoders behind LoadPicture, DecodeAnyPicture and DecodeThumbnailSource
 * against files made by the test itself. JPEGs come from libjpegBytes over a smooth gradient and
 * are compared within a per-channel tolerance. BMPs are assembled byte by byte by bmpBytes from a
 * Bmp description, and paletteBmp and directBmp return each file together with the exact picture
 * it must decode to. Data-driven slots pair each *_data table with a runner that writes the bytes
 * into a fresh Sandbox and decodes that path; failure rows hold a message in which %1 stands for
 * the path. Other slots cover special files, Qt-backed formats, transparency and thumbnail
 * scaling.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QtTest>
#include <chrono>
#include <future>

#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_limits.h"
#include "jpeg_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using testutils::JpegInk;
using testutils::libjpegBytes;

namespace {

// Smooth content, so that lossy codecs stay within a small tolerance.
QImage smoothPicture(int width, int height) {
    // Each channel ramps linearly: red across the width, green down the height, blue along the
    // diagonal. std::max(1, …) avoids dividing by zero for a width or height of 1. For width 97, x
    // = 96 gives red 255 and x = 48 gives 48 * 255 / 96 = 127.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                          (x + y) * 255 / std::max(1, width + height - 2));
        }
    }
    return image;
}

// Builds the reference for grayscale JPEGs: each pixel becomes its qGray value in all three
// channels, on a copy so the source keeps its colour.
QImage grayOf(const QImage& picture) {
    QImage gray = picture.copy();
    for (int y = 0; y < gray.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(gray.scanLine(y));
        for (int x = 0; x < gray.width(); ++x) {
            const int v = qGray(row[x]);
            row[x] = qRgb(v, v, v);
        }
    }
    return gray;
}

// Sets the width and height of the first SOF marker of a JPEG.
QByteArray withJpegSize(QByteArray jpeg, int width, int height) {
    // Starts at 2 to step past the start-of-image marker, and stops while offset i + 8 is still
    // inside the data, because the four bytes written sit 5 to 8 bytes after the marker's 0xFF.
    // Only baseline (C0) and progressive (C2) frame headers match. After the marker come a
    // two-byte length and a precision byte, then height and width, each big-endian, so 60000 is
    // written as 0xEA, 0x60.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<uchar>(jpeg[i + 1]);
        if (static_cast<uchar>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    // An empty array when no such frame marker is found.
    return {};
}

// ---- BMP files built by hand ----------------------------------------------

void put16(QByteArray& b, quint32 v) {
    // Little-endian, as BMP stores its fields: put16(b, 0x1234) appends 0x34, then 0x12.
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v) {
    // Low half first, so put32(b, 54) appends 36 00 00 00.
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Describes a BMP file for bmpBytes. The defaults give an uncompressed 24-bit picture with a
// 40-byte info header and no colour table.
struct Bmp {
    int width = 0;
    int height = 0;  // negative: top-down
    int bits = 24;
    quint32 compression = 0;
    // 12 selects the OS/2 core header with 16-bit sizes; the rows also use 40, 108 and 124.
    quint32 infoSize = 40;
    QList<QRgb> palette;
    // Written as is to the colours-used field. The short-table row sets 4 while the depth is 8
    // bits.
    quint32 coloursUsed = 0;
    QList<quint32> masks;  // bit fields, written after a 40-byte header
    QByteArray pixels;     // exactly as stored in the file
};

QByteArray bmpBytes(const Bmp& bmp) {
    // The 12-byte OS/2 header has 16-bit dimensions and three-byte colour entries; every longer
    // header has 32-bit dimensions and four-byte entries.
    const bool core = bmp.infoSize == 12;
    const int entry = core ? 3 : 4;
    // Pixel data starts after the 14-byte file header, the info header, the masks (counted only
    // when they follow a 40-byte header) and the colour table. A 24-bit picture with a 40-byte
    // header and no table starts at 54. The OS/2 8-bit row, with 256 three-byte entries, starts at
    // 14 + 12 + 768 = 794.
    const quint32 offset = 14 + bmp.infoSize +
                           (bmp.infoSize == 40 ? 4 * static_cast<quint32>(bmp.masks.size()) : 0) +
                           entry * static_cast<quint32>(bmp.palette.size());
    QByteArray b;
    b.append("BM");
    // File size field: the header and table bytes plus the pixel bytes.
    put32(b, offset + static_cast<quint32>(bmp.pixels.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, bmp.infoSize);
    // The OS/2 header keeps only the low 16 bits of each dimension. A negative height such as -3
    // is stored as 0xFFFD, which is still -3 read as a signed 16-bit value.
    if (core) {
        put16(b, static_cast<quint32>(bmp.width));
        put16(b, static_cast<quint32>(bmp.height));
        put16(b, 1);
        put16(b, static_cast<quint32>(bmp.bits));
    } else {
        // A negative height is stored as its two's-complement bit pattern, which BMP readers take
        // to mean a top-down picture.
        put32(b, static_cast<quint32>(bmp.width));
        put32(b, static_cast<quint32>(bmp.height));
        put16(b, 1);
        put16(b, static_cast<quint32>(bmp.bits));
        put32(b, bmp.compression);
        // The image size field is the number of stored pixel bytes, so it agrees with the data
        // actually appended.
        put32(b, static_cast<quint32>(bmp.pixels.size()));
        put32(b, 2835);
        put32(b, 2835);
        put32(b, bmp.coloursUsed);
        put32(b, 0);
        // Headers longer than 40 bytes get zeros for their extra bytes. The masks are written
        // little-endian at the start of those bytes, where V4 and V5 headers keep their colour
        // masks.
        QByteArray rest(static_cast<qsizetype>(bmp.infoSize - 40), '\0');
        for (int i = 0; i < bmp.masks.size() && bmp.infoSize > 40; ++i) {
            for (int k = 0; k < 4; ++k)
                rest[4 * i + k] = static_cast<char>(bmp.masks[i] >> (8 * k));
        }
        b.append(rest);
        // With a plain 40-byte header the masks follow the header instead, which is why offset
        // counts them only in that case.
        if (bmp.infoSize == 40) {
            for (quint32 m : bmp.masks) put32(b, m);
        }
    }
    // Colour entries go in blue, green, red order, with a fourth zero byte except in the OS/2
    // form, matching entry.
    for (QRgb c : bmp.palette) {
        b.append(static_cast<char>(qBlue(c)));
        b.append(static_cast<char>(qGreen(c)));
        b.append(static_cast<char>(qRed(c)));
        if (!core) b.append('\0');
    }
    b.append(bmp.pixels);
    return b;
}

// Rows given top to bottom, each padded to 4 bytes and stored in file order.
QByteArray storeRows(QList<QByteArray> rows, bool topDown) {
    // Bottom-up files store the last row first.
    if (!topDown) std::reverse(rows.begin(), rows.end());
    QByteArray out;
    // Each row is padded with zeros to a multiple of 4. A 5-pixel 24-bit row of 15 bytes becomes
    // 16, and a 13-pixel 1-bit row of 2 bytes becomes 4.
    for (QByteArray row : rows) {
        while (row.size() % 4) row.append('\0');
        out.append(row);
    }
    return out;
}

// Packs indexes most significant bits first: index i lands at bit offset i * bits and is shifted
// left by 8 - bits - bit % 8. With 4 bits, index 0 goes into the high nibble (shift 4) and index 1
// into the low one (shift 0). With 1 bit, 13 indexes fill (13 + 7) / 8 = 2 bytes.
QByteArray packIndexes(const QList<int>& indexes, int bits) {
    QByteArray row((indexes.size() * bits + 7) / 8, '\0');
    for (int i = 0; i < indexes.size(); ++i) {
        const int bit = i * bits;
        row[bit / 8] = static_cast<char>(row[bit / 8] | (indexes[i] << (8 - bits - bit % 8)));
    }
    return row;
}

QList<QRgb> somePalette(int count) {
    QList<QRgb> palette;
    // Red, i * 7 % 256, differs for every i below 256, so no two entries of a table of up to 256
    // colours are equal and a wrong index shows in the comparison.
    for (int i = 0; i < count; ++i) palette.append(qRgb(i * 7 % 256, 255 - i % 256, i * 53 % 256));
    return palette;
}

// A palette picture with index(x, y), its file and the picture it must give.
std::pair<QByteArray, QImage> paletteBmp(int width, int height, int bits, int (*index)(int, int),
                                         bool topDown = false, quint32 infoSize = 40) {
    // File and expected picture come from the same index function, whose results must stay below 1
    // << bits. The OS/2 row, x * 40 + y on 6 × 2, reaches 201, inside its 256-entry table.
    Bmp bmp;
    bmp.width = width;
    // A negative height marks the file as top-down; storeRows then keeps the rows in their given
    // order.
    bmp.height = topDown ? -height : height;
    bmp.bits = bits;
    bmp.infoSize = infoSize;
    // Always a full table of 1 << bits entries: 2, 16 or 256.
    bmp.palette = somePalette(1 << bits);
    QImage expected(width, height, QImage::Format_RGB32);
    QList<QByteArray> rows;
    for (int y = 0; y < height; ++y) {
        QList<int> indexes;
        for (int x = 0; x < width; ++x) {
            indexes.append(index(x, y));
            expected.setPixel(x, y, bmp.palette[index(x, y)]);
        }
        rows.append(packIndexes(indexes, bits));
    }
    bmp.pixels = storeRows(rows, topDown);
    return {bmpBytes(bmp), expected};
}

// A direct-colour picture from (stored pixel value, expected colour) pairs.
std::pair<QByteArray, QImage> directBmp(int width, int bits, quint32 compression,
                                        const QList<quint32>& masks,
                                        const QList<std::pair<quint32, QRgb>>& values,
                                        bool topDown = false, quint32 infoSize = 40) {
    // Height rounds up so every value appears at least once. Seven true colours at width 5 give 2
    // rows, and at width 3 they give 3 rows.
    const int height = static_cast<int>((values.size() + width - 1) / width);
    Bmp bmp;
    bmp.width = width;
    bmp.height = topDown ? -height : height;
    bmp.bits = bits;
    bmp.compression = compression;
    bmp.masks = masks;
    bmp.infoSize = infoSize;
    QImage expected(width, height, QImage::Format_RGB32);
    QList<QByteArray> rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            // Values cycle when the grid has more cells than values. At width 5 the eighth cell,
            // index 7, reuses values[0].
            const auto& [value, colour] = values[(y * width + x) % values.size()];
            // Writes the low bits / 8 bytes little-endian. In 24 bits, 0x00123456 gives 56 34 12,
            // the blue, green, red order BMP uses, hence qRgb(0x12, 0x34, 0x56). In 32 bits a
            // fourth zero byte follows, and in 16 bits only two bytes are written.
            for (int k = 0; k < bits / 8; ++k) row.append(static_cast<char>(value >> (8 * k)));
            expected.setPixel(x, y, colour);
        }
        rows.append(row);
    }
    bmp.pixels = storeRows(rows, topDown);
    return {bmpBytes(bmp), expected};
}

// Each value has the form 0x00RRGGBB, which is how an uncompressed 24- or 32-bit pixel reads as a
// little-endian number. Each is paired with the colour it must decode to.
QList<std::pair<quint32, QRgb>> trueColours() {
    return {{0x00FF0000, qRgb(255, 0, 0)},        {0x0000FF00, qRgb(0, 255, 0)},
            {0x000000FF, qRgb(0, 0, 255)},        {0x00123456, qRgb(0x12, 0x34, 0x56)},
            {0x00FEDCBA, qRgb(0xFE, 0xDC, 0xBA)}, {0x00000000, qRgb(0, 0, 0)},
            {0x00FFFFFF, qRgb(255, 255, 255)}};
}

}  // namespace

// Qt Test runs each slot X once per row of the table that X_data fills; the other slots run once.
class TestPictureDecoders : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Rows vary the colour model, progressive coding and the case of the extension, none of which
    // may change which decoder reads the file.
    void jpegVariants_data() {
        QTest::addColumn<int>("ink");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QString>("name");
        QTest::newRow("colour") << int(JpegInk::Rgb) << false << "x.jpg";
        QTest::newRow("grayscale") << int(JpegInk::Gray) << false << "x.jpg";
        QTest::newRow("CMYK, Adobe") << int(JpegInk::CmykAdobe) << false << "x.jpg";
        QTest::newRow("YCCK, Adobe") << int(JpegInk::YcckAdobe) << false << "x.jpeg";
        QTest::newRow("CMYK, no Adobe marker") << int(JpegInk::CmykPlain) << false << "x.jpg";
        QTest::newRow("progressive") << int(JpegInk::Rgb) << true << "x.jpg";
        QTest::newRow("capital .JPG") << int(JpegInk::Rgb) << false << "X.JPG";
        QTest::newRow("capital .JPEG") << int(JpegInk::Rgb) << false << "X.JpEg";
    }
    void jpegVariants() {
        QFETCH(int, ink);
        QFETCH(bool, progressive);
        QFETCH(QString, name);
        testutils::Sandbox sandbox;
        const QImage source = smoothPicture(97, 61);
        const QString path = sandbox.write(
            name, libjpegBytes(source, {.ink = JpegInk(ink), .progressive = progressive}));
        // A grayscale file keeps only luminance, so its reference is the gray version of the
        // source. Every other ink must come back in colour.
        const QImage expected = JpegInk(ink) == JpegInk::Gray ? grayOf(source) : source;
        // Both entry points decode the same file. Each result must be RGB32 at the source size and
        // within 12 per channel, a margin for lossy coding; on failure the actual difference is
        // printed.
        for (const QImage& decoded : {*LoadPicture(path), *DecodeAnyPicture(path)}) {
            QCOMPARE(decoded.format(), QImage::Format_RGB32);
            QCOMPARE(decoded.size(), source.size());
            QVERIFY2(
                testutils::maxChannelDifference(decoded, expected) <= 12,
                qPrintable(QString::number(testutils::maxChannelDifference(decoded, expected))));
        }
    }

    // A truncated JPEG opens, as in other viewers: what was read is shown and
    // libjpeg fills the rest.
    void truncatedJpegOpens() {
        testutils::Sandbox sandbox;
        const QImage source = smoothPicture(200, 160);
        const QByteArray full = libjpegBytes(source);
        // Keeps the first 60 % of the bytes. Only the top 40 of the 160 rows are compared, a band
        // expected to lie within the data that was read. The rest only has to exist at full size.
        const QString path = sandbox.write("truncated.jpg", full.left(full.size() * 6 / 10));
        const QImage decoded = *LoadPicture(path);
        QCOMPARE(decoded.size(), source.size());
        QVERIFY(testutils::maxChannelDifference(decoded.copy(0, 0, 200, 40),
                                                source.copy(0, 0, 200, 40)) <= 12);
    }

    void bmpVariants_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");
        // Largest difference allowed from Qt's own reader, -1 where Qt reads the
        // file differently (skipped run-length pixels, missing colours).
        QTest::addColumn<int>("qtTolerance");
        // qtTolerance defaults to 0, so Qt's own reader must give exactly the expected picture.
        auto add = [](const char* name, const std::pair<QByteArray, QImage>& made, int qt = 0) {
            QTest::newRow(name) << made.first << made.second << qt;
        };
        // 13 pixels at 1 bit fill 2 bytes with a partly used last byte, padded to 4 by storeRows.
        add("1-bit", paletteBmp(13, 3, 1, [](int x, int y) { return (x + y) % 2; }));
        add("4-bit", paletteBmp(5, 4, 4, [](int x, int y) { return (x * 3 + y) % 16; }));
        add("8-bit", paletteBmp(7, 3, 8, [](int x, int y) { return (x * 37 + y * 11) % 256; }));
        add("8-bit top-down",
            paletteBmp(
                7, 3, 8, [](int x, int y) { return (x * 37 + y * 11) % 256; }, true));
        // The 12-byte header brings three-byte colour entries and 16-bit dimensions.
        add("8-bit, OS/2 header", paletteBmp(
                                      6, 2, 8, [](int x, int y) { return x * 40 + y; }, false, 12));
        add("24-bit", directBmp(5, 24, 0, {}, trueColours()));
        add("24-bit top-down", directBmp(5, 24, 0, {}, trueColours(), true));
        add("24-bit, V5 header", directBmp(3, 24, 0, {}, trueColours(), false, 124));
        // Plain 32-bit uses the same 0x00RRGGBB values, so the zero top byte must be ignored.
        add("32-bit", directBmp(3, 32, 0, {}, trueColours()));
        // Red in the top byte, then green, blue, and an alpha byte that is ignored.
        QList<std::pair<quint32, QRgb>> shifted;
        // Moves each value up one byte and puts 0x7F below it: 0x00123456 becomes 0x1234567F,
        // matching the masks FF000000, 00FF0000 and 0000FF00.
        for (const auto& [value, colour] : trueColours())
            shifted.append({(value << 8) | 0x7F, colour});
        add("32-bit bit fields",
            directBmp(3, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}, shifted));
        add("32-bit bit fields in a V4 header",
            directBmp(3, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}, shifted, false, 108));
        // Qt widens 5 bits by a shift (31 gives 248); full intensity stays 255 here.
        add("16-bit 5-5-5",
            directBmp(3, 16, 0, {},
                      {{0x7C00, qRgb(255, 0, 0)},
                       {0x03E0, qRgb(0, 255, 0)},
                       {0x001F, qRgb(0, 0, 255)},
                       {0x7FFF, qRgb(255, 255, 255)},
                       {0x0000, qRgb(0, 0, 0)},
                       {(16 << 10) | (16 << 5) | 16, qRgb(132, 132, 132)}}),
            8);
        // The expected mid values match widening each channel to 255 with rounding. 16 of 31 gives
        // 16 * 255 / 31 = 131.6, so 132, and green 32 of 63 gives 129.5, so 130. Qt's shift gives
        // 248 for 31, 252 for 63 and 128 for 16, so its widest gap is 7, within the tolerance of 8
        // that both 16-bit rows pass. Compression 3 reads the given masks; compression 0 at 16
        // bits reads 5-5-5.
        add("16-bit 5-6-5 bit fields",
            directBmp(3, 16, 3, {0xF800, 0x07E0, 0x001F},
                      {{0xF800, qRgb(255, 0, 0)},
                       {0x07E0, qRgb(0, 255, 0)},
                       {0x001F, qRgb(0, 0, 255)},
                       {0xFFFF, qRgb(255, 255, 255)},
                       {0x0000, qRgb(0, 0, 0)},
                       {(16 << 11) | (32 << 5) | 16, qRgb(132, 130, 132)}}),
            8);

        // Run-length pictures: runs, absolute runs with padding, a delta that
        // skips pixels (they keep the first colour), end of line, end of bitmap.
        const QList<QRgb> palette = somePalette(8);
        {
            // Compression 1 marks 8-bit run-length data, here with an 8-entry table and
            // coloursUsed matching it.
            Bmp bmp;
            bmp.width = 6;
            bmp.height = 3;
            bmp.bits = 8;
            bmp.compression = 1;
            bmp.palette = palette;
            bmp.coloursUsed = 8;
            bmp.pixels = QByteArray::fromHex(
                "0301"
                "0003020304 00"
                "0000"
                "00020201"
                "0205"
                "0001");
            QImage expected(6, 3, QImage::Format_RGB32);
            // Every pixel starts as palette[0], the colour that skipped pixels keep. Only the
            // decoded bottom row and two pixels of the top row change.
            expected.fill(palette[0]);
            // Rows come bottom-up, so the first row in the data is y = 2 of this 3-row picture.
            const int bottom[] = {1, 1, 1, 2, 3, 4};
            for (int x = 0; x < 6; ++x) expected.setPixel(x, 2, palette[bottom[x]]);
            expected.setPixel(2, 0, palette[5]);
            expected.setPixel(3, 0, palette[5]);
            add("RLE8", {bmpBytes(bmp), expected}, -1);
        }
        {
            // Compression 2 marks 4-bit run-length data. Unlike the RLE8 rows, Qt's reader must
            // match this one exactly.
            Bmp bmp;
            bmp.width = 5;
            bmp.height = 2;
            bmp.bits = 4;
            bmp.compression = 2;
            bmp.palette = palette;
            bmp.coloursUsed = 8;
            bmp.pixels = QByteArray::fromHex(
                "0512"
                "0000"
                "00033450"
                "0267"
                "0001");
            QImage expected(5, 2, QImage::Format_RGB32);
            // The bottom row alternates two indexes, the pattern that a 4-bit run repeats from the
            // two nibbles of its colour byte.
            const int bottom[] = {1, 2, 1, 2, 1};
            const int top[] = {3, 4, 5, 6, 7};
            for (int x = 0; x < 5; ++x) {
                expected.setPixel(x, 1, palette[bottom[x]]);
                expected.setPixel(x, 0, palette[top[x]]);
            }
            add("RLE4", {bmpBytes(bmp), expected});
        }
        {
            // Runs past the right edge, a delta far below the picture, and an
            // absolute run cut short by the end of the data: nothing is
            // written outside the picture.
            Bmp bmp;
            bmp.width = 4;
            bmp.height = 2;
            bmp.bits = 8;
            bmp.compression = 1;
            bmp.palette = palette;
            bmp.coloursUsed = 8;
            bmp.pixels = QByteArray::fromHex(
                "FF03"
                "0002FFFF"
                "00FF0102");
            QImage expected(4, 2, QImage::Format_RGB32);
            // Only the bottom row, y = 1, takes colour 3. Whatever would land outside the 4 × 2
            // area is dropped, and the top row keeps palette[0].
            expected.fill(palette[0]);
            for (int x = 0; x < 4; ++x) expected.setPixel(x, 1, palette[3]);
            add("RLE8 runs outside the picture", {bmpBytes(bmp), expected}, -1);
        }
        {
            // A table of 4 colours; index 200 has no colour and shows black.
            Bmp bmp;
            bmp.width = 3;
            bmp.height = 1;
            bmp.bits = 8;
            bmp.palette = somePalette(4);
            // With coloursUsed at 4, bmpBytes writes only 4 entries and the pixel offset shrinks
            // to match.
            bmp.coloursUsed = 4;
            bmp.pixels = QByteArray::fromHex("0103C800");
            QImage expected(3, 1, QImage::Format_RGB32);
            expected.setPixel(0, 0, bmp.palette[1]);
            expected.setPixel(1, 0, bmp.palette[3]);
            // An index past the end of the table decodes as black; Qt is not compared on this row.
            expected.setPixel(2, 0, qRgb(0, 0, 0));
            add("8-bit, short colour table", {bmpBytes(bmp), expected}, -1);
        }
    }
    void bmpVariants() {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        QFETCH(int, qtTolerance);
        testutils::Sandbox sandbox;
        const QString path = sandbox.write("x.bmp", file);
        const QImage decoded = *LoadPicture(path);
        // BMP is lossless, so the decoded picture is compared exactly, pixel by pixel, not within
        // a tolerance.
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
        QCOMPARE(decoded, expected);
        QCOMPARE(*DecodeAnyPicture(path), expected);
        // Qt's reader is a cross-check only where the row gives a tolerance. QImage(path) is
        // passed as read, without conversion, and compared channel by channel.
        if (qtTolerance >= 0) {
            QVERIFY(testutils::maxChannelDifference(QImage(path), expected) <= qtTolerance);
        }
    }

    void loadFailures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");  // %1 is the file's path

        // A null QByteArray means no file is written, so the path does not exist. The empty row
        // uses a non-null empty array and so gets a file of 0 bytes.
        QTest::newRow("missing") << "x.jpg" << QByteArray() << "Cannot open \"%1\": no such file";
        QTest::newRow("empty") << "x.jpg" << QByteArray("") << "\"%1\" is empty";
        QTest::newRow("text named .jpg")
            << "x.jpg" << QByteArray("just some text\n") << "\"%1\" is not a JPEG picture";
        QTest::newRow("text named .bmp")
            << "x.bmp" << QByteArray("just some text\n") << "\"%1\" is not a BMP picture";
        QTest::newRow("PNG named .bmp")
            << "x.bmp" << QByteArray("\x89PNG\r\n\x1a\n", 8) << "\"%1\" is not a BMP picture";
        QTest::newRow("unknown extension")
            << "x.png" << QByteArray("\x89PNG\r\n\x1a\n", 8)
            << "Cannot open \"%1\": only JPEG (.jpg, .jpeg) and BMP (.bmp) pictures can be opened";
        // The file is named jpg with no dot and holds a valid JPEG. It is refused because there is
        // no extension, whatever the content.
        QTest::newRow("no extension")
            << "jpg" << libjpegBytes(smoothPicture(8, 8))
            << "Cannot open \"%1\": only JPEG (.jpg, .jpeg) and BMP (.bmp) pictures can be opened";
        // libjpeg's own error text follows "is damaged: " in the message.
        QTest::newRow("JPEG start then garbage")
            << "x.jpg" << QByteArray("\xFF\xD8\xFF\xC0\x00\x02garbage", 13)
            << "\"%1\" is damaged: Bogus marker length";
        // Only the first 3 bytes of a valid file remain.
        QTest::newRow("JPEG header only") << "x.jpg" << libjpegBytes(smoothPicture(8, 8)).left(3)
                                          << "\"%1\" is damaged: JPEG datastream contains no image";

        // "%1" stays for the path.
        auto tooLarge = [](int width, int height) {
            // Builds the expected text from kMaxPicturePixels in whole megapixels, so the rows
            // follow the limit. %1 stays in the text for the path, as in the other rows.
            return QStringLiteral("\"%1\" is too large (") + QString::number(width) +
                   QStringLiteral(" × ") + QString::number(height) +
                   QStringLiteral(" pixels; at most ") +
                   QString::number(kMaxPicturePixels / 1'000'000) + QStringLiteral(" megapixels)");
        };
        // Only the size fields of the frame header change, to 60000 × 60000, that is 3.6 billion
        // pixels. The data still holds a 16 × 16 picture, so the refusal rests on the declared
        // size.
        QTest::newRow("huge dimensions in a tiny JPEG")
            << "big.jpg" << withJpegSize(libjpegBytes(smoothPicture(16, 16)), 60000, 60000)
            << tooLarge(60000, 60000);
        // The same check for a progressive frame header, at 65000 × 4000 = 260 million pixels.
        QTest::newRow("huge progressive JPEG")
            << "big.jpg"
            << withJpegSize(libjpegBytes(smoothPicture(16, 16), {.progressive = true}), 65000, 4000)
            << tooLarge(65000, 4000);
        {
            // The default 24-bit depth with only 64 bytes of pixels: the data is both over the
            // size limit and far too short, and the expected message is the size one.
            Bmp bmp;
            bmp.width = 60000;
            bmp.height = 60000;
            bmp.pixels = QByteArray(64, '\0');
            QTest::newRow("huge dimensions in a tiny BMP")
                << "big.bmp" << bmpBytes(bmp) << tooLarge(60000, 60000);
            // A negative, top-down height must be judged by its magnitude.
            bmp.height = -60000;
            QTest::newRow("huge top-down BMP")
                << "big.bmp" << bmpBytes(bmp) << tooLarge(60000, 60000);
        }
        {
            Bmp bmp;
            bmp.width = 5000;
            bmp.height = 5000;
            bmp.bits = 8;
            bmp.compression = 1;
            bmp.palette = somePalette(256);
            // 1000 bytes of RLE8 for 25 million pixels; the expected message refuses the file on
            // the byte count alone.
            bmp.pixels = QByteArray(1000, '\0');
            QTest::newRow("RLE8 of 1 KB claiming 5000 × 5000")
                << "x.bmp" << bmpBytes(bmp)
                << "\"%1\" is damaged: 1000 bytes of compressed data cannot hold 5000 × 5000 "
                   "pixels";
        }
        {
            Bmp bmp;
            bmp.width = 100;
            bmp.height = 100;
            // A 24-bit row of 100 pixels takes 300 bytes, already a multiple of 4, so 100 rows
            // need 30000 bytes; only 29000 are given.
            bmp.pixels = QByteArray(29000, '\0');
            QTest::newRow("BMP cut short")
                << "x.bmp" << bmpBytes(bmp)
                << "\"%1\" is damaged: the pixel data is cut short (29000 of 30000 bytes)";
        }
        {
            Bmp bmp;
            bmp.width = 0;
            bmp.height = 10;
            bmp.pixels = QByteArray(8, '\0');
            QTest::newRow("BMP of width 0")
                << "x.bmp" << bmpBytes(bmp) << "\"%1\" is damaged: 0 × 10 is not a picture size";
        }
        {
            Bmp bmp;
            bmp.width = 2;
            bmp.height = 2;
            bmp.bits = 16;
            bmp.compression = 3;
            // The red mask 0xF0F0 has two separate runs of set bits, which the expected message
            // treats as invalid.
            bmp.masks = {0xF0F0, 0x0F00, 0x000F};
            bmp.pixels = QByteArray(8, '\0');
            QTest::newRow("BMP with scattered mask bits")
                << "x.bmp" << bmpBytes(bmp) << "\"%1\" is damaged: its colour masks are not valid";
        }
        {
            Bmp bmp;
            bmp.width = 2;
            bmp.height = 2;
            // Compression 4 with the default 24 bits; the message quotes both values.
            bmp.compression = 4;
            bmp.pixels = QByteArray(8, '\0');
            QTest::newRow("BMP holding a JPEG")
                << "x.bmp" << bmpBytes(bmp)
                << "Cannot open \"%1\": BMP pictures with 24 bits per pixel and compression 4 are "
                   "not supported";
        }
    }
    void loadFailures() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        testutils::Sandbox sandbox;
        // path() only names the file; content is written only for rows whose content is non-null.
        const QString path = sandbox.path(name);
        if (!content.isNull()) QVERIFY(!sandbox.write(name, content).isEmpty());
        const Result<QImage> loaded = LoadPicture(path);
        QVERIFY2(!loaded, "the picture opened");
        // %1 in the row's message is replaced by the full path through QString::arg.
        QCOMPARE(loaded.Problem().Message, message.arg(path));
    }

    void specialFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder named x.jpg") << "folder"
                                            << "Cannot open \"%1\": it is a folder";
        QTest::newRow("named pipe x.jpg") << "fifo"
                                          << "Cannot open \"%1\": it is not a regular file";
        QTest::newRow("device") << "device"
                                << "Cannot open \"%1\": it is not a regular file";
    }
    void specialFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        testutils::Sandbox sandbox;
        // All three kinds sit at a .jpg name, so the file type alone must cause the refusal.
        QString path = sandbox.path("x.jpg");
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("fifo")) {
            // A named pipe with no writer, so a plain open for reading would block.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // A symbolic link to /dev/zero, a character device whose data never ends.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        // LoadPicture and DecodeAnyPicture must each refuse with the same message.
        for (auto* load : {&LoadPicture, &DecodeAnyPicture}) {
            // Run aside, so that a decoder that blocks on the pipe fails the
            // test instead of hanging it; a writer opened afterwards releases it.
            auto result = std::async(std::launch::async, [&] {
                const Result<QImage> loaded = load(path);
                return loaded ? QStringLiteral("the file opened") : loaded.Problem().Message;
            });
            // After 20 seconds the test stops waiting. It opens the pipe for writing without
            // blocking, which lets a reader stuck in open go on. result.wait() comes before
            // failing because the task refers to path and load by reference, so it must finish
            // before they go out of scope.
            if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                // Fails when no reader has the pipe open, hence the check on fd.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
                result.wait();
                QFAIL("opening a named pipe blocked");
            }
            QCOMPARE(result.get(), message.arg(path));
        }
    }

    // Names and formats disagree on purpose: DecodeAnyPicture must go by content, not by
    // extension.
    void anyPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("PNG") << "texture.png"
                             << "PNG";
        QTest::newRow("JPEG named .png") << "texture.png"
                                         << "JPEG";
        QTest::newRow("BMP without extension") << "texture"
                                               << "BMP";
    }
    void anyPicture() {
        QFETCH(QString, name);
        QFETCH(QString, format);
        testutils::Sandbox sandbox;
        const QImage source = smoothPicture(40, 30);
        // Quality 100 keeps the JPEG row within the margin of 12 per channel.
        QVERIFY(source.save(sandbox.path(name), format.toLatin1().constData(), 100));
        const QImage decoded = *DecodeAnyPicture(sandbox.path(name));
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
        QCOMPARE(decoded.size(), source.size());
        QVERIFY(testutils::maxChannelDifference(decoded, source) <= 12);
    }

    void anyPictureKeepsItsTransparency() {
        testutils::Sandbox sandbox;
        QImage source(10, 10, QImage::Format_ARGB32);
        source.fill(qRgba(200, 100, 50, 128));
        QVERIFY(source.save(sandbox.path("t.png")));
        const QImage decoded = *DecodeAnyPicture(sandbox.path("t.png"));
        // Semi-transparent input comes back premultiplied rather than RGB32 and keeps its alpha of
        // 128.
        QCOMPARE(decoded.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(decoded.size(), source.size());
        QCOMPARE(qAlpha(decoded.pixel(3, 3)), 128);
    }

    void anyPictureFailures() {
        testutils::Sandbox sandbox;
        // Text under a .png name must give the plain "is not a picture" message, not a damage
        // report.
        const QString text = sandbox.write("notes.png", "no picture here");
        const Result<QImage> fromText = DecodeAnyPicture(text);
        QVERIFY2(!fromText, "text opened as a picture");
        QCOMPARE(fromText.Problem().Message, QStringLiteral("\"%1\" is not a picture").arg(text));
        QByteArray png;
        {
            // The buffer writes straight into png, and the enclosing block ends it before png is
            // used.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(smoothPicture(300, 200).save(&buffer, "PNG"));
        }
        // Half of a 300 × 200 PNG. Only the prefix of the message is checked, since the rest comes
        // from the decoding library.
        const QString cut = sandbox.write("cut.png", png.left(png.size() / 2));
        const Result<QImage> fromCut = DecodeAnyPicture(cut);
        QVERIFY2(!fromCut, "a PNG cut in half opened");
        QVERIFY2(
            fromCut.Problem().Message.startsWith(QStringLiteral("\"%1\" is damaged: ").arg(cut)),
            qPrintable(fromCut.Problem().Message));
    }

    void thumbnailScale_data() {
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<QSize>("expected");
        // The expected sizes follow the smallest eighth of 800 × 600 that reaches atLeast in both
        // dimensions. 100 × 70 is met by 1/8 (100 × 75). 100 × 100 needs 2/8 (200 × 150) because
        // 75 is too low. 280 × 100 needs 3/8 (300 × 225) because 200 is too narrow. A request
        // larger than the picture, or an empty QSize, gives the whole picture.
        QTest::newRow("1/8") << QSize(100, 70) << QSize(100, 75);
        QTest::newRow("2/8: 1/8 is too low") << QSize(100, 100) << QSize(200, 150);
        QTest::newRow("3/8") << QSize(280, 100) << QSize(300, 225);
        QTest::newRow("larger than the picture") << QSize(1000, 1000) << QSize(800, 600);
        QTest::newRow("no size asked") << QSize() << QSize(800, 600);
    }
    void thumbnailScale() {
        QFETCH(QSize, atLeast);
        QFETCH(QSize, expected);
        testutils::Sandbox sandbox;
        const QImage source = smoothPicture(800, 600);
        const QString path =
            sandbox.write("photo.jpg", libjpegBytes(source, {.progressive = true}));
        const QImage thumbnail = *DecodeThumbnailSource(path, atLeast);
        QCOMPARE(thumbnail.format(), QImage::Format_RGB32);
        QCOMPARE(thumbnail.size(), expected);
        const QImage reference =
            source.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Compared with Qt's smooth scaling to the same size within 16 per channel, looser than
        // for full decodes, to allow for the two different ways of reducing.
        QVERIFY(testutils::maxChannelDifference(thumbnail, reference) <= 16);
    }

    void thumbnailOfBmpIsWhole() {
        testutils::Sandbox sandbox;
        const QImage source = smoothPicture(300, 200);
        QVERIFY(source.save(sandbox.path("p.bmp")));
        // A BMP is not reduced: asking for 30 × 20 still returns exactly the 300 × 200 source.
        QCOMPARE(*DecodeThumbnailSource(sandbox.path("p.bmp"), QSize(30, 20)), source);
    }
};

// Runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestPictureDecoders)
#include "test_picture_decoders.moc"
