/*
 * Transcodes a scan's entropy data from its own Huffman tables to another set's, symbol for
 * symbol, without rebuilding coefficients. Each table slot gets a 4096-entry lookup keyed by the
 * next 12 bits, which gives the new code with the extra bits already appended. Codes too long for
 * the lookup take a slow path. For each MCU the code walks a per-block list of lookups, keeps DC
 * predictors only to check values, copies restart markers and EOI, and notes where each MCU row
 * starts in the output.
 */
#include "core/export/jpeg_scan_transcode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "core/export/jpeg_scan_writer.h"
#include "core/export/jpeg_walk_bits.h"

namespace marquetta {

namespace {

// DC needs sizes 0 to 11. AC needs end of block (0x00), sixteen zeros (0xF0) and all 160 run/size
// pairs with sizes 1 to 10.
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

// One source table's codes, with their extra bits, looked up by the next
// kBits bits of the data, and what they become with a table of the result:
// where the code and its extra bits take at most kBits bits.
struct TranscodeTable {
    static constexpr int kBits = 12;
    struct Entry {
        std::uint32_t Out = 0;  // the new code, then the extra bits
        std::uint8_t OutLength = 0;
        std::uint8_t InLength = 0;  // 0: not in the table
        std::uint8_t Symbol = 0;
    };
    std::array<Entry, 1 << kBits> Entries{};
};

// A code of length L fills 2^(12-L) entries, and the bits after the code are its extra bits. For
// example, a 3-bit code of size 4 takes 7 bits and fills 512 entries, and fill>>5 gives its 4
// extra bits.
void buildTranscodeTable(const JpegHuffmanTable& from, const JpegHuffmanTable& to,
                         TranscodeTable& table) {
    constexpr int kBits = TranscodeTable::kBits;
    table.Entries.fill({});
    for (int symbol = 0; symbol < 256; ++symbol) {
        const int length = from.Length[symbol];
        const int size = symbol & 0x0F;
        const int taken = length + size;
        // Left out: symbols the source lacks, symbols the result lacks (the slow path then reports
        // them), and symbols needing more than 12 bits with their extras.
        if (length == 0 || to.Length[symbol] == 0 || taken > kBits) continue;
        const std::uint32_t first = std::uint32_t{from.Code[symbol]} << (kBits - length);
        for (std::uint32_t fill = 0; fill < (1u << (kBits - length)); ++fill) {
            TranscodeTable::Entry& entry = table.Entries[first | fill];
            const std::uint32_t extra = fill >> (kBits - taken);
            entry.Out = std::uint32_t{to.Code[symbol]} << size | extra;
            entry.OutLength = static_cast<std::uint8_t>(to.Length[symbol] + size);
            entry.InLength = static_cast<std::uint8_t>(taken);
            entry.Symbol = static_cast<std::uint8_t>(symbol);
        }
    }
}

// A symbol the table does not hold: decoded and coded one part at a time.
// Its extra bits in `extra`. False on bad data or a missing code.
bool transcodeSlow(WalkBits& bits, const JpegHuffmanTable& from, const JpegHuffmanTable& to,
                   ScanBitWriter& writer, int& symbol, std::uint32_t& extra) {
    if (!bits.decode(from, symbol)) return false;
    const int size = symbol & 0x0F;
    // This rejects sizes 12 to 15. For AC symbols the caller narrows the size to 10 afterwards.
    if (to.Length[symbol] == 0 || size > 11) return false;
    extra = bits.get(size);
    writer.put(std::uint32_t{to.Code[symbol]} << size | extra, to.Length[symbol] + size);
    return true;
}

struct BlockCoding {
    const TranscodeTable* Dc;
    const TranscodeTable* Ac;
    const JpegHuffmanTable* FromDc;
    const JpegHuffmanTable* FromAc;
    const JpegHuffmanTable* ToDc;
    const JpegHuffmanTable* ToAc;
    int Component;
};

bool transcodeBits(WalkBits& bits, const BlockCoding& coding, int& predictor,
                   ScanBitWriter& writer) {
    if (bits.count() < 32) bits.fill();
    int size = 0;
    std::uint32_t extra = 0;
    // An InLength of 0 means no entry: the code is unknown, or too long together with its extras.
    const TranscodeTable::Entry& dc = coding.Dc->Entries[bits.peek(TranscodeTable::kBits)];
    if (dc.InLength != 0) {
        size = dc.Symbol;
        if (size > 11) return false;
        bits.drop(dc.InLength);
        writer.put(dc.Out, dc.OutLength);
        // The new code was shifted left by size, so the extra bits are Out's low `size` bits.
        extra = dc.Out & ((1u << size) - 1u);
    } else {
        int symbol = 0;
        if (!transcodeSlow(bits, *coding.FromDc, *coding.ToDc, writer, symbol, extra)) {
            return false;
        }
        size = symbol;
    }
    if (size > 11) return false;
    // The differences pass through unchanged, so the predictor only rejects DC values outside
    // baseline's range.
    predictor += ExtendBits(extra, size);
    if (!IsBaselineDcValue(predictor)) return false;
    for (int k = 1; k < 64; ++k) {
        if (bits.count() < 32) bits.fill();
        const TranscodeTable::Entry& ac = coding.Ac->Entries[bits.peek(TranscodeTable::kBits)];
        // A lookup hit gives the symbol directly. For AC the extra bits are not needed, since only
        // the positions are checked.
        int symbol = ac.Symbol;
        if (ac.InLength != 0) {
            bits.drop(ac.InLength);
            writer.put(ac.Out, ac.OutLength);
        } else if (!transcodeSlow(bits, *coding.FromAc, *coding.ToAc, writer, symbol, extra)) {
            return false;
        }
        const int run = symbol >> 4;
        size = symbol & 0x0F;
        if (size == 0) {
            if (run != 15) break;
            k += 15;
            if (k >= 63) return false;
            continue;
        }
        k += run;
        // The same checks as the recoder's: a run past 63 or a size above 10 fails the block.
        if (k > 63 || size > 10) return false;
    }
    return true;
}

bool transcodeBlock(WalkBits& bits, const BlockCoding& coding, int& predictor,
                    ScanBitWriter& writer) {
    // Worked on in a copy of its own, whose address the stores of the data
    // written cannot reach: the bits stay in registers.
    WalkBits in = bits;
    const bool coded = transcodeBits(in, coding, predictor, writer);
    bits = in;
    return coded;
}

}  // namespace

bool ScanCodesEverySymbol(const JpegEntropyScan& scan) {
    for (const JpegScanComponent& comp : scan.Components) {
        if (!codesAll(scan.Dc[comp.DcTable], true) || !codesAll(scan.Ac[comp.AcTable], false)) {
            return false;
        }
    }
    return true;
}

bool TranscodeEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                          const JpegEntropyScan& coding, QByteArray& out,
                          std::vector<McuRowStart>& rows, QString& why) {
    // One lookup per table slot the scan uses, DC and AC.
    auto tables = std::make_unique<std::array<TranscodeTable, 8>>();
    bool built[8] = {};
    std::vector<BlockCoding> blockCoding;
    for (size_t c = 0; c < scan.Components.size(); ++c) {
        const JpegScanComponent& comp = scan.Components[c];
        // Slots 0 to 3 hold DC lookups and 4 to 7 hold AC lookups. Each is built once, however
        // many components share it, and maps to the result's table at the same index.
        for (const int slot : {comp.DcTable, 4 + comp.AcTable}) {
            if (built[slot]) continue;
            const bool dc = slot < 4;
            buildTranscodeTable(dc ? scan.Dc[slot] : scan.Ac[slot - 4],
                                dc ? coding.Dc[slot] : coding.Ac[slot - 4], (*tables)[slot]);
            built[slot] = true;
        }
        for (int b = 0; b < comp.H * comp.V; ++b) {
            // The entries follow the blocks' order within an MCU.
            blockCoding.push_back({&(*tables)[comp.DcTable], &(*tables)[4 + comp.AcTable],
                                   &scan.Dc[comp.DcTable], &scan.Ac[comp.AcTable],
                                   &coding.Dc[comp.DcTable], &coding.Ac[comp.AcTable],
                                   static_cast<int>(c)});
        }
    }
    rows.clear();
    // Unlike the recoder, every row's start is noted here.
    rows.reserve(static_cast<size_t>(scan.McuRows));
    WalkBits bits(source, ScanBitPosition{scan.HeaderEnd, 0});
    ScanBitWriter writer(out);
    writer.reserve((source.size() - scan.HeaderEnd) + (source.size() >> 5) + 64);
    int predictors[4] = {};
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    const qint64 interval = scan.RestartInterval;
    for (qint64 mcu = 0; mcu < total; ++mcu) {
        if (interval > 0 && mcu > 0 && mcu % interval == 0) {
            const int n = static_cast<int>((mcu / interval - 1) % 8);
            if (!bits.marker(0xD0 + n)) {
                why = QStringLiteral("a restart marker is missing or out of order");
                return false;
            }
            writer.marker(0xD0 + n);
            std::fill(std::begin(predictors), std::end(predictors), 0);
        }
        // Row starts are noted after any restart, so the saved predictors are the reset ones.
        if (mcu % scan.McuColumns == 0) {
            McuRowStart start;
            start.At = writer.position();
            std::copy(std::begin(predictors), std::end(predictors), std::begin(start.Predictors));
            rows.push_back(start);
        }
        for (const BlockCoding& block : blockCoding) {
            if (!transcodeBlock(bits, block, predictors[block.Component], writer)) {
                why = QStringLiteral("the scan's data does not decode or recode");
                return false;
            }
        }
        // The overrun check runs once per MCU rather than once per block.
        if (bits.overrun()) {
            why = QStringLiteral("the scan's data does not decode");
            return false;
        }
    }
    // The source must end with EOI directly after the last MCU.
    if (!bits.marker(0xD9)) {
        why = QStringLiteral("the scan does not end where its MCUs do");
        return false;
    }
    writer.marker(0xD9);
    writer.finish();
    return true;
}

}  // namespace marquetta
