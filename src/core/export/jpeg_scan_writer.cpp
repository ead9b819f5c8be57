/*
 * Huffman-codes MCUs into a ScanBitWriter, copies stretches of an existing scan's bits into it,
 * and checks a written result. EncodeMcu walks the scan's components in order, each owning H*V
 * blocks of 64 coefficients laid end to end in `blocks`, and codes each block against a DC
 * predictor per component that the caller carries from one MCU to the next. CopyScanBits moves
 * bytes as they stand when the writer is byte-aligned and otherwise re-stuffs them byte by byte.
 * ScanStructureHolds and CodedMcusHold check the output afterwards: first its marker sequence,
 * then each recorded MCU decoded back with DecodeMcu.
 */
#include "core/export/jpeg_scan_writer.h"

#include "core/export/jpeg_zigzag.h"

namespace marquetta {

bool PutSymbol(ScanBitWriter& writer, const JpegHuffmanTable& table, int symbol) {
    // A length of 0 marks a symbol the table has no code for.
    if (table.Length[symbol] == 0) return false;
    writer.put(table.Code[symbol], table.Length[symbol]);
    return true;
}

void PutExtra(ScanBitWriter& writer, int value, int size) {
    if (size == 0) return;
    // Negative values carry the low bits of value - 1: -3 in 2 bits is -4 masked to 00, which
    // ExtendBits turns back into 0 - 4 + 1 = -3.
    const int bits = value < 0 ? value - 1 : value;
    writer.put(static_cast<std::uint32_t>(bits) & ((1u << size) - 1u), size);
}

namespace {

bool encodeBlock(ScanBitWriter& writer, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac,
                 int& predictor, const std::int16_t* block) {
    const int difference = block[0] - predictor;
    const int dcSize = MagnitudeBits(difference);
    // The DC size is itself the symbol; more than 11 bits is beyond baseline.
    if (dcSize > 11 || !PutSymbol(writer, dc, dcSize)) return false;
    PutExtra(writer, difference, dcSize);
    predictor = block[0];
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = block[kNaturalOrder[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        // Each 16 zeros before a nonzero value take one ZRL (0xF0): a run of 20 puts one ZRL and
        // leaves 4.
        for (; run > 15; run -= 16) {
            if (!PutSymbol(writer, ac, 0xF0)) return false;
        }
        const int size = MagnitudeBits(value);
        // The symbol packs run and size: run 4, size 3 gives 0x43.
        if (size > 10 || !PutSymbol(writer, ac, run << 4 | size)) return false;
        PutExtra(writer, value, size);
        run = 0;
    }
    // Trailing zeros end with EOB (0x00), so ZRLs are never written for them; a nonzero last
    // coefficient needs no EOB.
    return run == 0 || PutSymbol(writer, ac, 0x00);
}

}  // namespace

bool EncodeMcu(ScanBitWriter& writer, const JpegEntropyScan& scan, int (&predictors)[4],
               const McuBlocks& blocks) {
    const std::int16_t* next = blocks.data();
    for (size_t c = 0; c < scan.Components.size(); ++c) {
        const JpegScanComponent& comp = scan.Components[c];
        for (int b = 0; b < comp.H * comp.V; ++b, next += 64) {
            // Predictors are indexed by the component's place in the scan, not by its id.
            if (!encodeBlock(writer, scan.Dc[comp.DcTable], scan.Ac[comp.AcTable], predictors[c],
                             next)) {
                return false;
            }
        }
    }
    return true;
}

void CopyScanBits(const QByteArray& source, ScanBitPosition from, ScanBitPosition to,
                  ScanBitWriter& writer) {
    const auto* data = reinterpret_cast<const unsigned char*>(source.constData());
    if (from.Byte == to.Byte) {
        // Shifting right by 8 - to.Bit leaves the byte's top to.Bit bits, and put keeps only the
        // low to.Bit - from.Bit of them: from 2, to 5 gives bits 2 to 4.
        if (to.Bit > from.Bit) writer.put(data[to.Byte] >> (8 - to.Bit), to.Bit - from.Bit);
        return;
    }
    qsizetype at = from.Byte;
    if (from.Bit != 0) {
        writer.put(data[at], 8 - from.Bit);
        // A 0xFF is followed by its stuffed 0x00, which is stepped over.
        at += data[at] == 0xFF ? 2 : 1;
    }
    if (writer.aligned()) {
        writer.raw(source.constData() + at, to.Byte - at);
    } else {
        while (at < to.Byte) {
            writer.put(data[at], 8);
            at += data[at] == 0xFF ? 2 : 1;
        }
    }
    if (to.Bit != 0) writer.put(data[to.Byte] >> (8 - to.Bit), to.Bit);
}

bool ScanStructureHolds(const QByteArray& out, qsizetype start, const JpegEntropyScan& scan) {
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    // A marker follows every full interval except the last MCU: 10 MCUs at interval 4 expect (10 -
    // 1) / 4 = 2 markers.
    const qint64 expected = scan.RestartInterval > 0 ? (total - 1) / scan.RestartInterval : 0;
    qint64 restarts = 0;
    const char* data = out.constData();
    const char* const end = data + out.size();
    for (const char* at = data + start; at < end;) {
        const auto* ff = static_cast<const char*>(std::memchr(at, 0xFF, end - at));
        // No further 0xFF, or one as the last byte, means no EOI.
        if (ff == nullptr || ff + 1 >= end) return false;
        const int code = static_cast<unsigned char>(ff[1]);
        if (code == 0xD9) return ff + 2 == end && restarts == expected;
        if (code != 0x00) {
            // Restart markers must cycle D0 to D7 in order.
            if (code != 0xD0 + restarts % 8) return false;
            ++restarts;
        }
        at = ff + 2;
    }
    // Reached only when `start` is at or past the end of `out`.
    return false;
}

bool CodedMcusHold(const QByteArray& out, const JpegEntropyScan& scan,
                   const std::vector<CheckedMcu>& checked) {
    McuBlocks decoded;
    for (const CheckedMcu& mcu : checked) {
        // The reader opens at the byte; moveTo then sets the bit within it.
        ScanBitReader reader(out, mcu.At.Byte);
        reader.moveTo(mcu.At);
        int predictors[4];
        // A copy, so decoding leaves the recorded predictors as they were.
        std::copy(std::begin(mcu.Predictors), std::end(mcu.Predictors), std::begin(predictors));
        if (!DecodeMcu(reader, scan, predictors, decoded) || decoded != mcu.Blocks) return false;
    }
    return true;
}

}  // namespace marquetta
