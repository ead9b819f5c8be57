/*
 * Decodes BMP files into opaque RGB32 pictures. BmpReader::decode reads and checks the header,
 * checks the size limit and the file length against what the header declares, and only then
 * allocates the image. It fills the image either row by row for uncompressed and bit-field data or
 * by walking RLE8 and RLE4 codes. Header holds everything parsed and is read by each later step;
 * every problem found here comes back as a Failure. Alpha masks are never read, so transparency is
 * dropped.
 */
#include "core/image/bmp_decoder.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/image/picture_file.h"

namespace marquetta {

namespace {

// Compression codes as the info header stores them; 4 and 5 are absent, so such files fall to the
// unsupported message.
enum Compression : quint32 {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// A run-length file can describe many pixels in few bytes, but not this many:
// without delta escapes two bytes give at most 255 pixels. A file that claims
// more pixels per byte is refused before its picture is allocated.
constexpr qint64 kMaxPixelsPerCompressedByte = 1024;

// Little-endian readers: the bytes 0x34 0x12 give 0x1234.
quint16 le16(const uchar* p) {
    return static_cast<quint16>(p[0] | (p[1] << 8));
}
quint32 le32(const uchar* p) {
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) |
           (static_cast<quint32>(p[2]) << 16) | (static_cast<quint32>(p[3]) << 24);
}

// One colour channel described by a bit mask, widened to 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    // Checks contiguity: 0x03E0 has 5 zero bits below and 5 set bits, and 0x03E0 >> 5 = 0x1F = (1
    // << 5) - 1, so it passes; 0x0505 does not. A zero mask is accepted and leaves bits unchanged,
    // 0 by default, so the channel reads 0. Bits of 32 is special-cased because shifting 1u by 32
    // is undefined.
    bool set(quint32 m) {
        mask = m;
        if (m == 0) return true;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        // The bits of a channel must be contiguous.
        return (m >> shift) == (bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
    }
    // Masks of 8 bits or more keep their top 8 bits; narrower ones are scaled to 0–255 with
    // rounding, so a 5-bit 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
    int value(quint32 pixel) const {
        if (bits == 0) return 0;
        const quint32 v = (pixel & mask) >> shift;
        if (bits >= 8) return static_cast<int>(v >> (bits - 8));
        const quint32 max = (1u << bits) - 1;
        return static_cast<int>((v * 255 + max / 2) / max);
    }
};

struct Header {
    qint64 width = 0;
    qint64 height = 0;  // positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = kRgb;
    qint64 dataOffset = 0;
    std::array<Channel, 3> channels;  // red, green, blue
    std::vector<QRgb> palette;
};

// Keeps a reference to the PictureFile, which must outlive the reader; h_ is filled by readHeader
// and readPalette and only read afterwards.
class BmpReader {
  public:
    explicit BmpReader(const PictureFile& file) : file_(file) {}

    Result<QImage> decode() {
        // The order matters: the size limit and the data length are checked before QImage
        // allocates width × height pixels, so a short file claiming a huge picture costs no
        // memory.
        if (std::optional<Failure> failure = readHeader()) return std::move(*failure);
        if (!fitsPictureLimit(h_.width, h_.height))
            return pictureTooLarge(file_.path(), h_.width, h_.height);
        if (std::optional<Failure> failure = checkDataSize()) return std::move(*failure);
        QImage image(static_cast<int>(h_.width), static_cast<int>(h_.height), QImage::Format_RGB32);
        if (image.isNull()) return pictureNoMemory(file_.path(), h_.width, h_.height);
        std::optional<Failure> failure = h_.compression == kRle8 || h_.compression == kRle4
                                             ? decodeRle(image)
                                             : decodeRows(image);
        if (failure) return std::move(*failure);
        return image;
    }

  private:
    Failure damaged(const QString& cause) const { return pictureDamaged(file_.path(), cause); }

    std::optional<Failure> readHeader() {
        // Room for the 14-byte file header, the largest 124-byte info header and 16 bytes of masks
        // that may follow a 40-byte one; it starts zeroed, so bytes past a short read are 0.
        uchar head[14 + 124 + 16] = {};
        const Result<qint64> read = file_.readAtChecked(0, head, sizeof head);
        if (!read) return read.Problem();
        const qint64 got = *read;
        // 18 bytes are enough for the signature, the data offset and the info header size.
        if (got < 18 || head[0] != 'B' || head[1] != 'M') {
            return Failure{
                QCoreApplication::translate("marquetta::Pictures", "%1 is not a BMP picture")
                    .arg(quotedPath(file_.path())),
                QString()};
        }
        h_.dataOffset = le32(head + 10);
        const quint32 infoSize = le32(head + 14);
        const uchar* info = head + 14;
        qint64 paletteOffset = 14 + static_cast<qint64>(infoSize);
        int paletteEntrySize = 4;
        qint64 declaredColours = 0;
        // The 12-byte core header has 16-bit unsigned sizes, so it cannot be top-down, and 3-byte
        // palette entries.
        if (infoSize == 12) {
            if (got < 14 + 12)
                return damaged(
                    QCoreApplication::translate("marquetta::Pictures", "the header is cut short"));
            h_.width = le16(info + 4);
            h_.height = le16(info + 6);
            h_.bitCount = le16(info + 10);
            paletteEntrySize = 3;
        } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
                   infoSize == 108 || infoSize == 124) {
            if (got < 14 + 40)
                return damaged(
                    QCoreApplication::translate("marquetta::Pictures", "the header is cut short"));
            // Width and height are signed 32-bit; a negative height marks rows stored top to
            // bottom and is turned positive.
            h_.width = static_cast<qint32>(le32(info + 4));
            const qint64 height = static_cast<qint32>(le32(info + 8));
            h_.topDown = height < 0;
            h_.height = height < 0 ? -height : height;
            h_.bitCount = le16(info + 14);
            h_.compression = le32(info + 16);
            declaredColours = le32(info + 32);
            if (h_.compression == kBitFields || h_.compression == kAlphaBitFields) {
                const int maskCount = h_.compression == kAlphaBitFields ? 4 : 3;
                const uchar* masks = info + 40;
                // With a 40-byte header the masks follow it and push the palette back; larger
                // headers hold them inside at the same offset 40.
                if (infoSize == 40) {
                    paletteOffset += 4 * maskCount;
                    if (got < 14 + 40 + 4 * maskCount) {
                        return damaged(QCoreApplication::translate(
                            "marquetta::Pictures", "the colour masks are cut short"));
                    }
                }
                // Only the red, green and blue masks are read; any alpha mask is ignored.
                for (int i = 0; i < 3; ++i) {
                    if (!h_.channels[i].set(le32(masks + 4 * i))) {
                        return damaged(QCoreApplication::translate(
                            "marquetta::Pictures", "its colour masks are not valid"));
                    }
                }
            }
        } else {
            return damaged(
                QCoreApplication::translate("marquetta::Pictures", "unknown header size %1")
                    .arg(infoSize));
        }

        // A negative width or a zero size is refused; a negative height was already folded into
        // topDown.
        if (h_.width <= 0 || h_.height <= 0) {
            return damaged(
                QCoreApplication::translate("marquetta::Pictures", "%1 × %2 is not a picture size")
                    .arg(h_.width)
                    .arg(h_.height));
        }
        const bool supported =
            (h_.compression == kRgb &&
             (h_.bitCount == 1 || h_.bitCount == 4 || h_.bitCount == 8 || h_.bitCount == 16 ||
              h_.bitCount == 24 || h_.bitCount == 32)) ||
            (h_.compression == kRle8 && h_.bitCount == 8) ||
            (h_.compression == kRle4 && h_.bitCount == 4) ||
            ((h_.compression == kBitFields || h_.compression == kAlphaBitFields) &&
             (h_.bitCount == 16 || h_.bitCount == 32));
        if (!supported) {
            return Failure{QCoreApplication::translate(
                               "marquetta::Pictures",
                               "Cannot open %1: BMP pictures with %2 bits per pixel and "
                               "compression %3 are not supported")
                               .arg(quotedPath(file_.path()))
                               .arg(h_.bitCount)
                               .arg(h_.compression),
                           QString()};
        }
        // Uncompressed 16-bit pixels are 5-5-5 and 32-bit ones 8-8-8 with the top byte unused;
        // these masks let convertRow treat them as bit fields.
        if (h_.compression == kRgb && h_.bitCount == 16) {
            h_.channels[0].set(0x7C00);
            h_.channels[1].set(0x03E0);
            h_.channels[2].set(0x001F);
        } else if (h_.compression == kRgb && h_.bitCount == 32) {
            h_.channels[0].set(0x00FF0000);
            h_.channels[1].set(0x0000FF00);
            h_.channels[2].set(0x000000FF);
        }
        if (h_.bitCount <= 8) return readPalette(paletteOffset, paletteEntrySize, declaredColours);
        return std::nullopt;
    }

    std::optional<Failure> readPalette(qint64 offset, int entrySize, qint64 declared) {
        // The declared colour count is used only when it is between 1 and full - 1, otherwise all
        // 2^bitCount entries; the read is then cut to what fits before dataOffset. An 8-bit file
        // with a 54-byte header and data at 1078 has room for (1078 - 54) / 4 = 256 entries.
        const qint64 full = qint64(1) << h_.bitCount;
        const qint64 count = declared > 0 && declared < full ? declared : full;
        // The palette ends where the pixels start; a shorter one is damage.
        const qint64 room = (h_.dataOffset - offset) / entrySize;
        if (room < 1)
            return damaged(
                QCoreApplication::translate("marquetta::Pictures", "the colour table is missing"));
        const qint64 usable = std::min(count, room);
        std::vector<uchar> bytes(static_cast<size_t>(usable * entrySize));
        const Result<qint64> got =
            file_.readAtChecked(offset, bytes.data(), static_cast<qint64>(bytes.size()));
        if (!got) return got.Problem();
        if (*got != static_cast<qint64>(bytes.size())) {
            return damaged(QCoreApplication::translate("marquetta::Pictures",
                                                       "the colour table is cut short"));
        }
        // Indexes beyond the table show black.
        h_.palette.assign(static_cast<size_t>(full), qRgb(0, 0, 0));
        for (qint64 i = 0; i < usable; ++i) {
            const uchar* e = bytes.data() + i * entrySize;
            h_.palette[static_cast<size_t>(i)] = qRgb(e[2], e[1], e[0]);
        }
        return std::nullopt;
    }

    // Rows are padded to whole 4-byte words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes.
    qint64 stride() const { return (h_.width * h_.bitCount + 31) / 32 * 4; }

    std::optional<Failure> checkDataSize() const {
        const qint64 available = file_.size() - h_.dataOffset;
        if (h_.dataOffset < 14 || available <= 0) {
            return damaged(
                QCoreApplication::translate("marquetta::Pictures", "it holds no pixel data"));
        }
        if (h_.compression == kRle8 || h_.compression == kRle4) {
            // A plausibility bound only: 1000 × 1000 pixels need at least 1,000,000 / 1024 = 976
            // bytes of data.
            if (h_.width * h_.height / kMaxPixelsPerCompressedByte > available) {
                return damaged(QCoreApplication::translate(
                                   "marquetta::Pictures",
                                   "%1 bytes of compressed data cannot hold %2 × %3 pixels")
                                   .arg(available)
                                   .arg(h_.width)
                                   .arg(h_.height));
            }
            return std::nullopt;
        }
        // The last row may lack its padding.
        const qint64 needed = stride() * (h_.height - 1) + (h_.width * h_.bitCount + 7) / 8;
        if (available < needed) {
            return damaged(
                QCoreApplication::translate("marquetta::Pictures",
                                            "the pixel data is cut short (%1 of %2 bytes)")
                    .arg(available)
                    .arg(needed));
        }
        return std::nullopt;
    }

    void convertRow(const uchar* in, QRgb* out) const {
        const int width = static_cast<int>(h_.width);
        switch (h_.bitCount) {
            case 1:
                // 1-bit pixels take the most significant bit first and 4-bit pixels the high
                // nibble first, as BMP packs them.
                for (int x = 0; x < width; ++x)
                    out[x] = h_.palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                for (int x = 0; x < width; ++x) {
                    out[x] = h_.palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                }
                break;
            case 8:
                for (int x = 0; x < width; ++x) out[x] = h_.palette[in[x]];
                break;
            case 16:
                for (int x = 0; x < width; ++x) out[x] = fromMasks(le16(in + 2 * x));
                break;
            case 24:
                for (int x = 0; x < width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
                break;
            case 32:
                // Standard 8-8-8 masks take a direct byte copy; any other 32-bit layout goes
                // through the masks.
                if (h_.channels[0].mask == 0x00FF0000 && h_.channels[1].mask == 0x0000FF00 &&
                    h_.channels[2].mask == 0x000000FF) {
                    for (int x = 0; x < width; ++x, in += 4) out[x] = qRgb(in[2], in[1], in[0]);
                } else {
                    for (int x = 0; x < width; ++x) out[x] = fromMasks(le32(in + 4 * x));
                }
                break;
        }
    }

    QRgb fromMasks(quint32 pixel) const {
        return qRgb(h_.channels[0].value(pixel), h_.channels[1].value(pixel),
                    h_.channels[2].value(pixel));
    }

    // BMP rows run bottom up unless topDown: with height 10, file row 0 lands on image row 9.
    int destinationRow(qint64 fileRow) const {
        return static_cast<int>(h_.topDown ? fileRow : h_.height - 1 - fileRow);
    }

    std::optional<Failure> decodeRows(QImage& image) const {
        const qint64 rowBytes = stride();
        // Read a band of rows at a time: few system calls, bounded memory.
        const qint64 bandRows = std::max<qint64>(1, (1 << 20) / rowBytes);
        std::vector<uchar> band(static_cast<size_t>(std::min(bandRows, h_.height) * rowBytes));
        for (qint64 first = 0; first < h_.height; first += bandRows) {
            const qint64 rows = std::min(bandRows, h_.height - first);
            const qint64 want = rows * rowBytes;
            const Result<qint64> read =
                file_.readAtChecked(h_.dataOffset + first * rowBytes, band.data(), want);
            if (!read) return read.Problem();
            const qint64 got = *read;
            // Bytes a short read left out are zeroed, so those pixels take palette entry 0 or
            // black rather than the previous band's data.
            if (got < want) std::fill(band.begin() + got, band.begin() + want, uchar(0));
            for (qint64 i = 0; i < rows; ++i) {
                convertRow(band.data() + i * rowBytes,
                           reinterpret_cast<QRgb*>(image.scanLine(destinationRow(first + i))));
            }
        }
        return std::nullopt;
    }

    std::optional<Failure> decodeRle(QImage& image) const {
        const qint64 size = file_.size() - h_.dataOffset;
        // The whole compressed stream is read at once; checkDataSize made size positive.
        std::vector<uchar> data(static_cast<size_t>(size));
        const Result<qint64> got = file_.readAtChecked(h_.dataOffset, data.data(), size);
        if (!got) return got.Problem();
        if (*got != size) {
            return damaged(QCoreApplication::translate("marquetta::Pictures",
                                                       "the file changed while it was read"));
        }
        // Pixels the data skips keep the first colour of the table.
        image.fill(h_.palette[0]);
        const bool four = h_.compression == kRle4;
        const qint64 width = h_.width;
        const qint64 height = h_.height;
        qint64 x = 0;
        qint64 row = 0;
        // Pixels past the right edge or the bottom are dropped, but x still advances, so a run
        // never wraps to the next row.
        auto put = [&](int index) {
            if (x < width && row < height) {
                reinterpret_cast<QRgb*>(image.scanLine(destinationRow(row)))[x] =
                    h_.palette[static_cast<size_t>(index)];
            }
            ++x;
        };
        qint64 pos = 0;
        // Each step needs a whole two-byte code; a lone last byte or a row past the bottom ends
        // decoding without a failure.
        while (pos + 1 < size && row < height) {
            const int count = data[static_cast<size_t>(pos)];
            const int value = data[static_cast<size_t>(pos + 1)];
            pos += 2;
            // Encoded run: count pixels of one value; for RLE4 the two nibbles alternate, so count
            // 5 with 0x12 gives indexes 1, 2, 1, 2, 1.
            if (count > 0) {
                for (int i = 0; i < count; ++i)
                    put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
                continue;
            }
            // Escapes: 0 ends the line, 1 ends the picture, 2 moves right and down by the next two
            // bytes.
            if (value == 0) {
                x = 0;
                ++row;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (pos + 1 >= size) break;
                x += data[static_cast<size_t>(pos)];
                row += data[static_cast<size_t>(pos + 1)];
                pos += 2;
            } else {
                // Absolute run of value pixels, padded to an even byte count: 3 pixels in RLE8
                // take 3 bytes and advance pos by 4.
                const qint64 bytes = four ? (value + 1) / 2 : value;
                if (pos + bytes > size) break;
                const uchar* in = data.data() + pos;
                for (int i = 0; i < value; ++i) {
                    put(four ? ((i & 1) ? in[i / 2] & 0x0F : in[i / 2] >> 4) : in[i]);
                }
                pos += (bytes + 1) & ~qint64(1);
            }
        }
        return std::nullopt;
    }

    const PictureFile& file_;
    Header h_;
};

}  // namespace

// Decodes with a fresh reader per call, so no state carries over between files.
Result<QImage> decodeBmp(const PictureFile& file) {
    return BmpReader(file).decode();
}

}  // namespace marquetta
