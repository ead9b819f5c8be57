/*
 * Parses a sequential Huffman JPEG's headers up to its first SOS into a JpegEntropyScan (frame
 * geometry, DC and AC tables, restart interval, where the coded data starts), then moves through
 * that coded data without making pixels. WalkEntropyScan reads every MCU once and records where
 * each MCU row starts, with the DC predictors in force there. IndexRestartIntervals finds the
 * restart markers by byte search instead. DecodeMcus resumes from a start spaced Every MCUs apart
 * and decodes a range of MCUs into coefficients. ReadEntropyScan must run first: the others take
 * its HeaderEnd, tables and component layout, and the walkers set DataEnd.
 */
#include "core/export/jpeg_entropy_scan.h"

#include <algorithm>
#include <cstring>

#include "core/export/jpeg_walk_bits.h"
#include "core/export/jpeg_zigzag.h"

namespace marquetta {

namespace {

// Read as unsigned, so a byte is 0..255 rather than a sign-extended char; callers keep `i` inside
// the file.
int byteAt(const QByteArray& file, qsizetype i) {
    return static_cast<unsigned char>(file[i]);
}

// Big-endian 16-bit value, as JPEG stores segment lengths and dimensions.
int wordAt(const QByteArray& file, qsizetype i) {
    return byteAt(file, i) << 8 | byteAt(file, i + 1);
}

// Builds the encoding and decoding forms of a table from its DHT counts and
// symbols; false when the counts do not make a prefix code that leaves the
// all-ones codes free.
bool completeTable(JpegHuffmanTable& table) {
    table.Code.fill(0);
    table.Length.fill(0);
    // A MaxCode of -1 marks a length with no codes.
    table.MaxCode.fill(-1);
    // Canonical Huffman: codes are handed out in order of length, consecutively within a length,
    // and the next code is doubled at each length. Example: Bits[1]=0, Bits[2]=2 gives codes 00
    // and 01, code becomes 2, and length 3 starts at 100.
    int code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        table.FirstIndex[length] = index;
        table.FirstCode[length] = code;
        for (int n = 0; n < table.Bits[length]; ++n, ++index, ++code) {
            const int symbol = table.Symbols[index];
            // A symbol listed twice would get two codes.
            if (table.Length[symbol] != 0) return false;
            table.Code[symbol] = static_cast<std::uint16_t>(code);
            table.Length[symbol] = static_cast<std::uint8_t>(length);
        }
        if (table.Bits[length] != 0) table.MaxCode[length] = code - 1;
        // No code may be all ones (libjpeg refuses a table that has one, so
        // a result carrying it would not read).
        if (code >= (1 << length)) return false;
        code <<= 1;
    }
    // Sentinel above any real code.
    table.MaxCode[17] = 0x7FFFFFFF;
    // Lookup is indexed by the next kLookupBits bits; each code no longer than that fills every
    // entry that begins with it, as length << 8 | symbol. An entry of 0 means the code is longer
    // than the lookup or is not in the table.
    table.Lookup.fill(0);
    constexpr int kBits = JpegHuffmanTable::kLookupBits;
    for (int symbol = 0; symbol < 256; ++symbol) {
        const int length = table.Length[symbol];
        if (length == 0 || length > kBits) continue;
        const int first = table.Code[symbol] << (kBits - length);
        for (int fill = 0; fill < 1 << (kBits - length); ++fill) {
            table.Lookup[first + fill] = static_cast<std::uint16_t>(length << 8 | symbol);
        }
    }
    // Skip entries cover AC symbols whose code plus extra bits fit in kSkipBits: high byte is the
    // bits taken, low byte is run + 1 positions to advance, kSkipZeros for 0xF0 or kSkipEnd for
    // any other size-0 symbol, as decodeBlock treats them. Example: symbol 0x23 (run 2, size 3)
    // with a 5-bit code gives taken 8 and effect 3. Sizes above 10 are left out because
    // decodeBlock refuses them.
    table.Skip.fill(0);
    constexpr int kSkip = JpegHuffmanTable::kSkipBits;
    for (int symbol = 0; symbol < 256; ++symbol) {
        const int run = symbol >> 4;
        const int size = symbol & 0x0F;
        const int taken = table.Length[symbol] + size;
        if (table.Length[symbol] == 0 || taken > kSkip || size > 10) continue;
        int effect = run + 1;
        if (size == 0) {
            effect = run == 15 ? JpegHuffmanTable::kSkipZeros : JpegHuffmanTable::kSkipEnd;
        }
        const int first = table.Code[symbol] << (kSkip - table.Length[symbol]);
        for (int fill = 0; fill < 1 << (kSkip - table.Length[symbol]); ++fill) {
            table.Skip[first + fill] = static_cast<std::uint16_t>(taken << 8 | effect);
        }
    }
    // Set only on success; readScanHeader refuses a scan naming a slot without it.
    table.Defined = true;
    return true;
}

// One DHT segment may hold several tables back to back, each a class/slot byte, 16 counts and its
// symbols. A later table replaces an earlier one in the same slot. It succeeds only when the
// tables fill the segment exactly.
bool readHuffmanSegment(const QByteArray& file, qsizetype at, qsizetype end,
                        JpegEntropyScan& scan) {
    while (at < end) {
        const int klass = byteAt(file, at) >> 4;
        const int slot = byteAt(file, at) & 0x0F;
        // Class 0 is DC and 1 is AC; 17 bytes cover the class/slot byte and the 16 counts.
        if (klass > 1 || slot > 3 || at + 17 > end) return false;
        JpegHuffmanTable table;
        int count = 0;
        for (int length = 1; length <= 16; ++length) {
            table.Bits[length] = static_cast<std::uint8_t>(byteAt(file, at + length));
            count += table.Bits[length];
        }
        at += 17;
        // More than 256 symbols cannot all be distinct bytes.
        if (count > 256 || at + count > end) return false;
        for (int i = 0; i < count; ++i) {
            table.Symbols[i] = static_cast<std::uint8_t>(byteAt(file, at + i));
        }
        table.SymbolCount = count;
        at += count;
        if (!completeTable(table)) return false;
        // DC symbols are sizes; libjpeg refuses a DC table with others.
        if (klass == 0 && std::any_of(table.Symbols.begin(), table.Symbols.begin() + count,
                                      [](std::uint8_t symbol) { return symbol > 15; })) {
            return false;
        }
        (klass == 0 ? scan.Dc : scan.Ac)[slot] = table;
    }
    return at == end;
}

// SOF body: 8-bit precision, height, width, component count, then three bytes per component (id,
// sampling factors, quantisation table). A zero width or height is refused.
bool readFrame(const QByteArray& file, qsizetype at, qsizetype end, JpegEntropyScan& scan) {
    if (end - at < 6 || byteAt(file, at) != 8) return false;
    scan.Height = wordAt(file, at + 1);
    scan.Width = wordAt(file, at + 3);
    const int count = byteAt(file, at + 5);
    if (count < 1 || count > 4 || end - at != 6 + 3 * count || scan.Width == 0 ||
        scan.Height == 0) {
        return false;
    }
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < count; ++c) {
        JpegScanComponent comp;
        comp.Id = byteAt(file, at + 6 + 3 * c);
        comp.H = byteAt(file, at + 7 + 3 * c) >> 4;
        comp.V = byteAt(file, at + 7 + 3 * c) & 0x0F;
        comp.QuantTable = byteAt(file, at + 8 + 3 * c);
        if (comp.H < 1 || comp.H > 4 || comp.V < 1 || comp.V > 4 || comp.QuantTable > 3) {
            return false;
        }
        maxH = std::max(maxH, comp.H);
        maxV = std::max(maxV, comp.V);
        scan.Components.push_back(comp);
    }
    // Example: a grey picture declared 2x2 still has 8x8 MCUs.
    if (count == 1) {
        // One component is coded a block at a time, whatever its factors.
        scan.Components[0].H = 1;
        scan.Components[0].V = 1;
        maxH = 1;
        maxV = 1;
    }
    // The MCU grid is rounded up. Example: 4:2:0 (Y 2x2, Cb and Cr 1x1) at 100x50 has 16x16 MCUs,
    // (100+15)/16 = 7 columns, (50+15)/16 = 4 rows and 6 blocks per MCU.
    scan.McuColumns = (scan.Width + 8 * maxH - 1) / (8 * maxH);
    scan.McuRows = (scan.Height + 8 * maxV - 1) / (8 * maxV);
    scan.BlocksPerMcu = 0;
    for (const JpegScanComponent& comp : scan.Components) scan.BlocksPerMcu += comp.H * comp.V;
    // Ten blocks per MCU is the JPEG limit.
    return scan.BlocksPerMcu <= 10;
}

// Accepts only one interleaved scan carrying every frame component, with the full spectrum (0 to
// 63) and no successive approximation.
bool readScanHeader(const QByteArray& file, qsizetype at, qsizetype end, JpegEntropyScan& scan) {
    const int count = end - at >= 1 ? byteAt(file, at) : 0;
    if (count != static_cast<int>(scan.Components.size()) || end - at != 4 + 2 * count) {
        return false;
    }
    for (int c = 0; c < count; ++c) {
        // Components in the frame's order, each once.
        JpegScanComponent& comp = scan.Components[c];
        if (byteAt(file, at + 1 + 2 * c) != comp.Id) return false;
        comp.DcTable = byteAt(file, at + 2 + 2 * c) >> 4;
        comp.AcTable = byteAt(file, at + 2 + 2 * c) & 0x0F;
        if (comp.DcTable > 3 || comp.AcTable > 3 || !scan.Dc[comp.DcTable].Defined ||
            !scan.Ac[comp.AcTable].Defined) {
            return false;
        }
    }
    // The length check above places these three bytes inside the segment.
    const qsizetype spectrum = at + 1 + 2 * count;
    return byteAt(file, spectrum) == 0 && byteAt(file, spectrum + 1) == 63 &&
           byteAt(file, spectrum + 2) == 0;
}

// True when the table has a code for every symbol a baseline block can need: DC sizes 0 to 11, or
// AC end-of-block, ZRL and every run 0 to 15 with sizes 1 to 10.
bool codesAll(const JpegHuffmanTable& table, bool dc) {
    if (!table.Defined) return false;
    if (dc) {
        for (int size = 0; size <= 11; ++size) {
            if (table.Length[size] == 0) return false;
        }
        return true;
    }
    if (table.Length[0x00] == 0 || table.Length[0xF0] == 0) return false;
    for (int run = 0; run < 16; ++run) {
        for (int size = 1; size <= 10; ++size) {
            if (table.Length[run << 4 | size] == 0) return false;
        }
    }
    return true;
}

}  // namespace

bool CompleteHuffmanTable(JpegHuffmanTable& table) {
    return completeTable(table);
}

// True only when each component's tables could code any baseline block.
bool ScanCodesEverySymbol(const JpegEntropyScan& scan) {
    for (const JpegScanComponent& comp : scan.Components) {
        if (!codesAll(scan.Dc[comp.DcTable], true) || !codesAll(scan.Ac[comp.AcTable], false)) {
            return false;
        }
    }
    return true;
}

// Steps from SOI through the marker segments to the first SOS. Fill bytes are skipped, and
// segments it does not read (APPn, DQT, COM and others) are skipped by their length. Any malformed
// or out-of-place segment ends at the shared failure below.
bool ReadEntropyScan(const QByteArray& file, JpegEntropyScan& scan, QString& why) {
    scan = JpegEntropyScan();
    if (file.size() < 4 || byteAt(file, 0) != 0xFF || byteAt(file, 1) != 0xD8) {
        why = QStringLiteral("not a JPEG");
        return false;
    }
    bool sawFrame = false;
    qsizetype at = 2;
    while (at + 4 <= file.size()) {
        // A byte that is not a marker between segments means the headers cannot be followed.
        if (byteAt(file, at) != 0xFF) break;
        const int marker = byteAt(file, at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const qsizetype end = at + 2 + wordAt(file, at + 2);
        // A segment length counts its own two bytes, so less than 2 is malformed.
        if (wordAt(file, at + 2) < 2 || end > file.size()) break;
        const qsizetype body = at + 4;
        // Baseline and extended sequential Huffman frames; only one frame is accepted.
        if (marker == 0xC0 || marker == 0xC1) {
            if (sawFrame || !readFrame(file, body, end, scan)) break;
            sawFrame = true;
        } else if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                    marker != 0xCC) ||
                   marker == 0xDC) {
            why = QStringLiteral("the source is not coded as one sequential Huffman scan");
            return false;
        } else if (marker == 0xC4) {
            if (!readHuffmanSegment(file, body, end, scan)) break;
        } else if (marker == 0xDD) {
            // DRI holds one 2-byte interval; 0 means no restarts.
            if (end - body != 2) break;
            scan.RestartInterval = wordAt(file, body);
        } else if (marker == 0xDA) {
            if (!sawFrame || !readScanHeader(file, body, end, scan)) break;
            // Entropy-coded data starts right after the SOS segment.
            scan.HeaderEnd = end;
            return true;
        } else if (marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
            break;
        }
        at = end;
    }
    why = QStringLiteral("the source's headers cannot be spliced");
    return false;
}

namespace {

// Decodes one block into natural order: the DC difference is added to `predictor` and each AC
// value lands at kNaturalOrder of its zigzag index.
bool decodeBlock(ScanBitReader& reader, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac,
                 int& predictor, std::int16_t* block) {
    int size = 0;
    std::uint32_t bits = 0;
    if (!reader.decode(dc, size) || size > 11 || !reader.read(size, bits)) return false;
    predictor += ExtendBits(bits, size);
    // A file with other DC values is not one to splice (its coefficient path
    // refuses it too).
    if (!IsBaselineDcValue(predictor)) return false;
    std::fill(block, block + 64, std::int16_t{0});
    block[0] = static_cast<std::int16_t>(predictor);
    for (int k = 1; k < 64; ++k) {
        int symbol = 0;
        if (!reader.decode(ac, symbol)) return false;
        const int run = symbol >> 4;
        size = symbol & 0x0F;
        if (size == 0) {
            if (run != 15) break;
            // ZRL is 16 zeros: 15 here plus the loop's step. A run that reaches the end of the
            // block is refused.
            k += 15;
            if (k >= 63) return false;
            continue;
        }
        k += run;
        if (k > 63 || size > 10 || !reader.read(size, bits)) return false;
        block[kNaturalOrder[k]] = static_cast<std::int16_t>(ExtendBits(bits, size));
    }
    return true;
}

}  // namespace

// Blocks are laid out in component order, each component's H×V blocks together; `predictors` is
// indexed by component.
bool DecodeMcu(ScanBitReader& reader, const JpegEntropyScan& scan, int (&predictors)[4],
               McuBlocks& blocks) {
    blocks.resize(static_cast<size_t>(scan.BlocksPerMcu) * 64);
    std::int16_t* next = blocks.data();
    for (size_t c = 0; c < scan.Components.size(); ++c) {
        const JpegScanComponent& comp = scan.Components[c];
        for (int b = 0; b < comp.H * comp.V; ++b, next += 64) {
            if (!decodeBlock(reader, scan.Dc[comp.DcTable], scan.Ac[comp.AcTable], predictors[c],
                             next)) {
                return false;
            }
        }
    }
    return true;
}

// Decodes MCUs first..last inclusive, appending to `blocks` without clearing it. It starts at the
// indexed start at or before `first` and throws away the MCUs before it. Example: Every 8, first
// 19, last 21 starts at MCU 16 and keeps 3 MCUs. `after` receives the position and predictors for
// MCU last + 1, past any restart marker due before it.
bool DecodeMcus(const QByteArray& file, const JpegEntropyScan& scan, const ScanIndex& index,
                qint64 first, qint64 last, std::vector<std::int16_t>& blocks, McuRowStart* after) {
    const qint64 k = first / index.Every;
    // No start is indexed that far.
    if (index.Every <= 0 || k >= static_cast<qint64>(index.Starts.size())) return false;
    const McuRowStart& start = index.Starts[static_cast<size_t>(k)];
    ScanBitReader reader(file, start.At.Byte);
    reader.moveTo(start.At);
    int predictors[4];
    std::copy(std::begin(start.Predictors), std::end(start.Predictors), std::begin(predictors));
    McuBlocks mcuBlocks;
    const qint64 interval = scan.RestartInterval;
    for (qint64 mcu = k * index.Every; mcu <= last; ++mcu) {
        // Example with interval 4: MCU 8 follows RST1 and MCU 36 follows RST0 again, since (36/4 -
        // 1) % 8 = 0.
        if (interval > 0 && mcu > k * index.Every && mcu % interval == 0) {
            // The (mcu / interval)-th marker of the scan; the start is past
            // any marker of its own.
            if (!reader.restart(static_cast<int>((mcu / interval - 1) % 8))) return false;
            std::fill(std::begin(predictors), std::end(predictors), 0);
        }
        if (!DecodeMcu(reader, scan, predictors, mcuBlocks)) return false;
        if (mcu >= first) blocks.insert(blocks.end(), mcuBlocks.begin(), mcuBlocks.end());
    }
    if (after == nullptr) return true;
    const qint64 following = last + 1;
    // A marker before last + 1 is read only if that MCU exists; the picture's last MCU is followed
    // by EOI instead.
    if (interval > 0 && following % interval == 0 &&
        following < static_cast<qint64>(scan.McuColumns) * scan.McuRows) {
        if (!reader.restart(static_cast<int>((following / interval - 1) % 8))) return false;
        std::fill(std::begin(predictors), std::end(predictors), 0);
    }
    after->At = reader.position();
    std::copy(std::begin(predictors), std::end(predictors), std::begin(after->Predictors));
    return true;
}

// Indexes one start per restart interval by searching for 0xFF bytes, without decoding. Each start
// has zero predictors because a restart resets them. It succeeds only when the markers run
// RST0..RST7 in turn, give exactly one start per interval, and are followed by EOI. Example: 100
// MCUs with interval 16 need 7 starts, that is 6 markers.
bool IndexRestartIntervals(const QByteArray& file, JpegEntropyScan& scan, ScanIndex& index,
                           QString& why) {
    index = ScanIndex();
    if (scan.RestartInterval <= 0) {
        why = QStringLiteral("the scan has no restart markers");
        return false;
    }
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    const qint64 intervals = (total + scan.RestartInterval - 1) / scan.RestartInterval;
    index.Every = scan.RestartInterval;
    index.Starts.reserve(static_cast<size_t>(intervals));
    // The first interval begins at the coded data's first bit.
    index.Starts.push_back(McuRowStart{{scan.HeaderEnd, 0}, {}});
    const char* data = file.constData();
    const char* const end = data + file.size();
    for (const char* at = data + scan.HeaderEnd; at < end;) {
        const auto* ff = static_cast<const char*>(std::memchr(at, 0xFF, end - at));
        if (ff == nullptr || ff + 1 >= end) break;
        const int code = static_cast<unsigned char>(ff[1]);
        if (code == 0xD9) {
            if (static_cast<qint64>(index.Starts.size()) != intervals) break;
            // DataEnd is the offset of the EOI marker.
            scan.DataEnd = ff - data;
            return true;
        }
        // 0xFF00 is a stuffed data byte, not a marker.
        if (code != 0x00) {
            const qint64 n = static_cast<qint64>(index.Starts.size()) - 1;
            // `n` markers have been seen so far, so the next must be RST(n mod 8), and there can
            // be no more than intervals - 1.
            if (code != 0xD0 + n % 8 || n + 1 >= intervals) break;
            index.Starts.push_back(McuRowStart{{ff + 2 - data, 0}, {}});
        }
        at = ff + 2;
    }
    why = QStringLiteral("the scan's restart markers do not hold together");
    return false;
}

namespace {

// Reads one block's symbols, keeping only its DC value in `predictor`; takes
// what decodeBlock takes.
bool walkBlock(WalkBits& bits, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac,
               int& predictor) {
    // Refilled below 32 bits: one code of at most 16 bits plus at most 11 extra bits.
    if (bits.count() < 32) bits.fill();
    int size = 0;
    if (!bits.decode(dc, size) || size > 11) return false;
    predictor += ExtendBits(bits.get(size), size);
    if (!IsBaselineDcValue(predictor)) return false;
    for (int k = 1; k < 64; ++k) {
        if (bits.count() < 32) bits.fill();
        // A nonzero Skip entry covers the code and its value bits in one step; 0 falls back to the
        // full decode below.
        const int skip = ac.Skip[bits.peek(JpegHuffmanTable::kSkipBits)];
        if (skip != 0) {
            // The same steps as below, the code and its extra bits at once.
            bits.drop(skip >> 8);
            const int effect = skip & 0xFF;
            if (effect == JpegHuffmanTable::kSkipEnd) break;
            if (effect == JpegHuffmanTable::kSkipZeros) {
                k += 15;
                if (k >= 63) return false;
                continue;
            }
            // The effect is run + 1; with the loop's step, k ends past the coefficient.
            k += effect - 1;
            if (k > 63) return false;
            continue;
        }
        int symbol = 0;
        if (!bits.decode(ac, symbol)) return false;
        const int run = symbol >> 4;
        size = symbol & 0x0F;
        if (size == 0) {
            if (run != 15) break;
            k += 15;
            if (k >= 63) return false;
            continue;
        }
        k += run;
        if (k > 63 || size > 10) return false;
        // Only a value's position matters here, so its bits are dropped unread.
        bits.drop(size);
    }
    return true;
}

}  // namespace

// One pass over the whole scan. It checks that each restart marker comes in order and that EOI
// follows the last MCU. For each MCU row it records the bit position and predictors before the
// row's first MCU, so `rows` holds McuRows entries on success.
bool WalkEntropyScan(const QByteArray& file, JpegEntropyScan& scan, std::vector<McuRowStart>& rows,
                     QString& why) {
    rows.clear();
    rows.reserve(static_cast<size_t>(scan.McuRows));
    WalkBits bits(file, ScanBitPosition{scan.HeaderEnd, 0});
    int predictors[4] = {};
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    // Each block's tables and component, in the order of an MCU's blocks.
    struct BlockCoding {
        const JpegHuffmanTable* Dc;
        const JpegHuffmanTable* Ac;
        int Component;
    };
    std::vector<BlockCoding> coding;
    for (size_t c = 0; c < scan.Components.size(); ++c) {
        const JpegScanComponent& comp = scan.Components[c];
        for (int b = 0; b < comp.H * comp.V; ++b) {
            coding.push_back({&scan.Dc[comp.DcTable], &scan.Ac[comp.AcTable], static_cast<int>(c)});
        }
    }
    int restarts = 0;
    for (qint64 mcu = 0; mcu < total; ++mcu) {
        // `restarts` cycles the expected marker through RST0..RST7; each restart resets the
        // predictors.
        if (scan.RestartInterval > 0 && mcu > 0 && mcu % scan.RestartInterval == 0) {
            if (!bits.marker(0xD0 + restarts % 8)) {
                why = QStringLiteral("a restart marker is missing or out of order");
                return false;
            }
            ++restarts;
            std::fill(std::begin(predictors), std::end(predictors), 0);
        }
        // Recorded after any restart marker, so decoding from a row start needs no marker read.
        if (mcu % scan.McuColumns == 0) {
            McuRowStart start;
            start.At = bits.position();
            std::copy(std::begin(predictors), std::end(predictors), std::begin(start.Predictors));
            rows.push_back(start);
        }
        for (const BlockCoding& block : coding) {
            if (!walkBlock(bits, *block.Dc, *block.Ac, predictors[block.Component])) {
                why = QStringLiteral("the scan's data does not decode");
                return false;
            }
        }
        // Checked once per MCU: a reader that ran past the data means the scan is cut short.
        if (bits.overrun()) {
            why = QStringLiteral("the scan's data does not decode");
            return false;
        }
    }
    if (!bits.marker(0xD9)) {
        why = QStringLiteral("the scan does not end where its MCUs do");
        return false;
    }
    // DataEnd is taken from where the reader found the EOI marker.
    scan.DataEnd = bits.lastMarker();
    return true;
}

}  // namespace marquetta
