/*
 * Builds the header of a spliced JPEG result: the encoder's prefix, DQT segments from the given
 * tables, DHT segments from `huffman` when one is given, and then the segments the source's frame
 * and scan need, copied from `source` with its DQT (and its DHT when replaced) left out.
 * EncodedPrefixLength measures how much of an encoder's output may serve as that prefix.
 */
#include "core/export/jpeg_splice_header.h"

#include <algorithm>

#include "core/export/jpeg_zigzag.h"

namespace marquetta {

namespace {

int byteAt(const QByteArray& bytes, qsizetype i) {
    return static_cast<unsigned char>(bytes[i]);
}

int wordAt(const QByteArray& bytes, qsizetype i) {
    return byteAt(bytes, i) << 8 | byteAt(bytes, i + 1);
}

// DQT, DHT, DRI, SOS and the SOFn frames; 0xC8 and 0xCC are left out.
bool isTableOrFrame(int marker) {
    return marker == 0xDB || marker == 0xC4 || marker == 0xDD || marker == 0xDA ||
           (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC);
}

void appendWord(QByteArray& out, int value) {
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

}  // namespace

qsizetype EncodedPrefixLength(const QByteArray& encoded) {
    // Starts past SOI's two bytes.
    qsizetype at = 2;
    // Stops at the first table or frame marker, at a byte that is not 0xFF, or with fewer than 4
    // bytes left.
    while (at + 4 <= encoded.size() && byteAt(encoded, at) == 0xFF &&
           !isTableOrFrame(byteAt(encoded, at + 1))) {
        at += 2 + wordAt(encoded, at + 2);
    }
    // Clamps a segment length that runs past the data.
    return std::min(at, encoded.size());
}

QByteArray SplicedResultHeader(const QByteArray& prefix, const SpliceQuantTables& tables,
                               const QByteArray& source, const JpegEntropyScan& scan,
                               const JpegEntropyScan* huffman) {
    QByteArray out = prefix;
    for (int slot = 0; slot < static_cast<int>(tables.size()); ++slot) {
        if (!tables[slot]) continue;
        const auto& values = *tables[slot];
        // Any value above 255 makes the whole table 16-bit (precision nibble 0x10).
        const bool wide = *std::max_element(values.begin(), values.end()) > 255;
        out.append(static_cast<char>(0xFF));
        out.append(static_cast<char>(0xDB));
        // The length counts itself, the precision and slot byte, and the values: 2 + 1 + 64 = 67
        // for 8-bit.
        appendWord(out, 3 + 64 * (wide ? 2 : 1));
        out.append(static_cast<char>((wide ? 0x10 : 0x00) | slot));
        for (int k = 0; k < 64; ++k) {
            // Values are held in natural order and written in zigzag order.
            const int value = values[kNaturalOrder[k]];
            if (wide) out.append(static_cast<char>(value >> 8));
            out.append(static_cast<char>(value & 0xFF));
        }
    }
    if (huffman != nullptr) {
        for (int klass = 0; klass < 2; ++klass) {
            for (int slot = 0; slot < 4; ++slot) {
                // Class 0 is DC, class 1 AC; the byte after the length is class << 4 | slot.
                const JpegHuffmanTable& table = (klass == 0 ? huffman->Dc : huffman->Ac)[slot];
                if (!table.Defined) continue;
                out.append(static_cast<char>(0xFF));
                out.append(static_cast<char>(0xC4));
                // Length field, class and slot byte, 16 counts, then the symbols: 19 +
                // SymbolCount.
                appendWord(out, 2 + 17 + table.SymbolCount);
                out.append(static_cast<char>(klass << 4 | slot));
                for (int length = 1; length <= 16; ++length) {
                    out.append(static_cast<char>(table.Bits[length]));
                }
                out.append(reinterpret_cast<const char*>(table.Symbols.data()), table.SymbolCount);
            }
        }
    }
    // The source's frame, Huffman tables, restart interval and scan header,
    // already read and checked by ReadEntropyScan.
    qsizetype at = 2;
    while (at < scan.HeaderEnd) {
        const int marker = byteAt(source, at + 1);
        // A fill byte 0xFF before a marker is skipped one byte at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const qsizetype end = at + 2 + wordAt(source, at + 2);
        // Keeps frame, DRI, SOS and DHT segments unless replaced; DQT and non-table segments of
        // the source are dropped.
        if (marker != 0xDB && !(marker == 0xC4 && huffman != nullptr) && isTableOrFrame(marker)) {
            const qsizetype segment = out.size();
            out.append(source.mid(at, end - at));
            if (marker == 0xDA && huffman != nullptr) {
                // Each component's table selectors, after its count and id.
                for (size_t c = 0; c < huffman->Components.size(); ++c) {
                    const JpegScanComponent& comp = huffman->Components[c];
                    // In SOS, bytes 0-1 are the marker, 2-3 the length, 4 the count, then each
                    // component's id and selector byte, so component c's selectors sit at 6 + 2c;
                    // huffman's components are taken to follow the source scan's order.
                    out[segment + 6 + 2 * static_cast<qsizetype>(c)] =
                        static_cast<char>(comp.DcTable << 4 | comp.AcTable);
                }
            }
        }
        at = end;
    }
    return out;
}

}  // namespace marquetta
