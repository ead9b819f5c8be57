#include "core/export/jpeg_entropy_splice.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/export/jpeg_scan_writer.h"
#include "core/export/jpeg_walk_bits.h"
#include "core/export/jpeg_zigzag.h"

namespace marquetta {

namespace {

// Reads one block's symbols from `bits` and codes the same symbols with the
// tables `to`, the extra bits as they stand; only the DC difference is worked
// out again, for its predictor may differ. With `Scaled`, each value is first
// multiplied by its factor in `scale` (zigzag order) and coded with the size
// of the product; a zero stays a zero, so every run of zeros, and with it
// every symbol's run, stays as it was. False on bad data, a symbol `to` has
// no code for, or a product beyond baseline coding. Takes what decodeBlock
// takes.
template <bool Scaled>
bool transcodeBlock(WalkBits& bits, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac,
                    const JpegHuffmanTable& toDc, const JpegHuffmanTable& toAc,
                    const std::int32_t* scale, int& sourcePredictor, int& outPredictor,
                    ScanBitWriter& writer) {
    if (bits.count() < 32) bits.fill();
    int size = 0;
    if (!bits.decode(dc, size) || size > 11) return false;
    const int value = sourcePredictor + ExtendBits(bits.get(size), size);
    if (!IsBaselineDcValue(value)) return false;
    sourcePredictor = value;
    int outValue = value;
    if constexpr (Scaled) {
        outValue = value * scale[0];
        if (!IsBaselineDcValue(outValue)) return false;
    }
    const int difference = outValue - outPredictor;
    outPredictor = outValue;
    if (!PutSymbol(writer, toDc, MagnitudeBits(difference))) return false;
    PutExtra(writer, difference, MagnitudeBits(difference));
    for (int k = 1; k < 64; ++k) {
        if (bits.count() < 32) bits.fill();
        int symbol = 0;
        if (!bits.decode(ac, symbol)) return false;
        const int run = symbol >> 4;
        size = symbol & 0x0F;
        if (size == 0) {
            const int length = toAc.Length[symbol];
            if (length == 0) return false;
            writer.put(toAc.Code[symbol], length);
            if (run != 15) break;
            k += 15;
            if (k >= 63) return false;
            continue;
        }
        k += run;
        if (k > 63 || size > 10) return false;
        if constexpr (Scaled) {
            if (scale[k] != 1) {
                const int product = ExtendBits(bits.get(size), size) * scale[k];
                if (!IsBaselineAcValue(product)) return false;
                const int outSize = MagnitudeBits(product);
                const int outSymbol = run << 4 | outSize;
                const int length = toAc.Length[outSymbol];
                if (length == 0) return false;
                const auto extra = static_cast<std::uint32_t>(product < 0 ? product - 1 : product);
                writer.put(static_cast<std::uint32_t>(toAc.Code[outSymbol]) << outSize |
                               (extra & ((1u << outSize) - 1u)),
                           length + outSize);
                continue;
            }
        }
        const int length = toAc.Length[symbol];
        if (length == 0) return false;
        writer.put(static_cast<std::uint32_t>(toAc.Code[symbol]) << size | bits.get(size),
                   length + size);
    }
    return true;
}

}  // namespace

bool SpliceEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                       const ScanIndex& index, const ReplacedMcus& replaced, QByteArray& out,
                       QString& why) {
    const qint64 columns = scan.McuColumns;
    const qint64 total = columns * scan.McuRows;
    if (index.Every <= 0 ||
        static_cast<qint64>(index.Starts.size()) != (total + index.Every - 1) / index.Every) {
        why = QStringLiteral("the scan was not indexed");
        return false;
    }
    const qsizetype dataStart = out.size();
    ScanBitReader reader(source, scan.HeaderEnd);
    ScanBitWriter writer(out);
    writer.reserve((source.size() - scan.HeaderEnd) + (source.size() >> 6) + 64);
    int sourcePredictors[4] = {};
    int outPredictors[4] = {};
    McuBlocks blocks;
    std::vector<CheckedMcu> checked;
    // The copied run so far: source bits from runStart to the reader.
    bool inRun = false;
    bool afterCoded = false;
    ScanBitPosition runStart;
    const auto endRun = [&] {
        if (inRun) CopyScanBits(source, runStart, reader.position(), writer);
        inRun = false;
    };
    const qint64 interval = scan.RestartInterval;
    auto next = replaced.begin();
    qint64 restarts = 0;
    // The MCU whose restart marker a jump to its row's start took along.
    qint64 restartTaken = -1;
    for (qint64 mcu = 0; mcu < total; ++mcu) {
        if (interval > 0 && mcu > 0 && mcu % interval == 0 && mcu != restartTaken) {
            endRun();
            if (!reader.restart(static_cast<int>(restarts % 8))) {
                why = QStringLiteral("a restart marker is missing or out of order");
                return false;
            }
            writer.marker(0xD0 + static_cast<int>(restarts % 8));
            ++restarts;
            std::fill(std::begin(sourcePredictors), std::end(sourcePredictors), 0);
            std::fill(std::begin(outPredictors), std::end(outPredictors), 0);
        }
        const bool replace = next != replaced.end() && next->first == mcu;
        const bool samePredictors =
            std::equal(std::begin(sourcePredictors), std::end(sourcePredictors), outPredictors);
        if (!replace && samePredictors) {
            CheckedMcu seam;
            if (!inRun) {
                runStart = reader.position();
                seam.At = writer.position();
                std::copy(std::begin(outPredictors), std::end(outPredictors),
                          std::begin(seam.Predictors));
            }
            if (!DecodeMcu(reader, scan, sourcePredictors, blocks)) {
                why = QStringLiteral("the scan's data does not decode");
                return false;
            }
            std::copy(std::begin(sourcePredictors), std::end(sourcePredictors),
                      std::begin(outPredictors));
            if (!inRun && afterCoded) {
                // The first copied MCU after coded ones: its bits must start
                // where the coded ones end.
                seam.Blocks = blocks;
                checked.push_back(std::move(seam));
            }
            inRun = true;
            afterCoded = false;
            // The stretches ahead without a replaced MCU join the run whole,
            // up to the indexed start before the next replaced MCU (or the
            // last MCU). Shifted bits cannot cross a restart marker, whose
            // padding would move; copied as they stand they can.
            const qint64 until = next != replaced.end() ? next->first : total - 1;
            const qint64 target = until / index.Every * index.Every;
            if (target > mcu + 1 && (interval == 0 || writer.position().Bit == runStart.Bit)) {
                const McuRowStart& row = index.Starts[static_cast<size_t>(target / index.Every)];
                reader.moveTo(row.At);
                std::copy(std::begin(row.Predictors), std::end(row.Predictors),
                          std::begin(sourcePredictors));
                std::copy(std::begin(row.Predictors), std::end(row.Predictors),
                          std::begin(outPredictors));
                if (interval > 0) {
                    restarts = target / interval;
                    restartTaken = target;
                }
                mcu = target - 1;
            }
            continue;
        }
        endRun();
        if (!DecodeMcu(reader, scan, sourcePredictors, blocks)) {
            why = QStringLiteral("the scan's data does not decode");
            return false;
        }
        CheckedMcu check;
        check.At = writer.position();
        std::copy(std::begin(outPredictors), std::end(outPredictors), std::begin(check.Predictors));
        check.Blocks = replace ? next->second : blocks;
        if (check.Blocks.size() != blocks.size() ||
            !EncodeMcu(writer, scan, outPredictors, check.Blocks)) {
            why = QStringLiteral("a replaced block needs a code the source's tables lack");
            return false;
        }
        checked.push_back(std::move(check));
        afterCoded = true;
        if (replace) ++next;
    }
    endRun();
    if (!reader.atEnd() || next != replaced.end()) {
        why = QStringLiteral("the scan does not end where its MCUs do");
        return false;
    }
    writer.marker(0xD9);
    writer.finish();
    if (!CodedMcusHold(out, scan, checked)) {
        why = QStringLiteral("the spliced data does not decode to the intended blocks");
        return false;
    }
    if (!ScanStructureHolds(out, dataStart, scan)) {
        why = QStringLiteral("the spliced data's markers do not hold together");
        return false;
    }
    return true;
}

bool RecodeEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                       const JpegEntropyScan& coding, const ReplacedMcus& replaced, QByteArray& out,
                       QString& why, const ComponentScales* scales) {
    const qsizetype dataStart = out.size();
    WalkBits bits(source, ScanBitPosition{scan.HeaderEnd, 0});
    ScanBitWriter writer(out);
    writer.reserve((source.size() - scan.HeaderEnd) + (source.size() >> 5) + 64);
    // Each block's tables and component, in the order of an MCU's blocks.
    struct BlockCoding {
        const JpegHuffmanTable* Dc;
        const JpegHuffmanTable* Ac;
        const JpegHuffmanTable* ToDc;
        const JpegHuffmanTable* ToAc;
        const std::int32_t* Scale;  // nullptr: the values as they stand
        int Component;
    };
    std::vector<BlockCoding> blockCoding;
    for (size_t c = 0; c < scan.Components.size(); ++c) {
        const JpegScanComponent& comp = scan.Components[c];
        for (int b = 0; b < comp.H * comp.V; ++b) {
            blockCoding.push_back(
                {&scan.Dc[comp.DcTable], &scan.Ac[comp.AcTable],
                 &coding.Dc[coding.Components[c].DcTable], &coding.Ac[coding.Components[c].AcTable],
                 scales != nullptr ? (*scales)[c].data() : nullptr, static_cast<int>(c)});
        }
    }
    int sourcePredictors[4] = {};
    int outPredictors[4] = {};
    McuBlocks blocks;
    std::vector<CheckedMcu> checked;
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    const qint64 interval = scan.RestartInterval;
    auto next = replaced.begin();
    bool afterReplaced = false;
    for (qint64 mcu = 0; mcu < total; ++mcu) {
        if (interval > 0 && mcu > 0 && mcu % interval == 0) {
            const int n = static_cast<int>((mcu / interval - 1) % 8);
            if (!bits.marker(0xD0 + n)) {
                why = QStringLiteral("a restart marker is missing or out of order");
                return false;
            }
            writer.marker(0xD0 + n);
            std::fill(std::begin(sourcePredictors), std::end(sourcePredictors), 0);
            std::fill(std::begin(outPredictors), std::end(outPredictors), 0);
        }
        const bool replace = next != replaced.end() && next->first == mcu;
        if (!replace && !afterReplaced) {
            for (const BlockCoding& block : blockCoding) {
                const bool coded =
                    block.Scale == nullptr
                        ? transcodeBlock<false>(bits, *block.Dc, *block.Ac, *block.ToDc,
                                                *block.ToAc, nullptr,
                                                sourcePredictors[block.Component],
                                                outPredictors[block.Component], writer)
                        : transcodeBlock<true>(bits, *block.Dc, *block.Ac, *block.ToDc, *block.ToAc,
                                               block.Scale, sourcePredictors[block.Component],
                                               outPredictors[block.Component], writer);
                if (!coded) {
                    why = QStringLiteral("the scan's data does not decode or recode");
                    return false;
                }
            }
            if (bits.overrun()) {
                why = QStringLiteral("the scan's data does not decode");
                return false;
            }
            continue;
        }
        // A replaced MCU, or the one after a run of them: decoded whole and
        // coded from its blocks, then checked.
        ScanBitReader reader(source, 0);
        reader.moveTo(bits.position());
        if (!DecodeMcu(reader, scan, sourcePredictors, blocks)) {
            why = QStringLiteral("the scan's data does not decode");
            return false;
        }
        bits = WalkBits(source, reader.position());
        if (scales != nullptr && !ScaleMcus(scan, *scales, blocks.data(), 1)) {
            why = QStringLiteral("a value is beyond baseline coding once scaled");
            return false;
        }
        CheckedMcu check;
        check.At = writer.position();
        std::copy(std::begin(outPredictors), std::end(outPredictors), std::begin(check.Predictors));
        check.Blocks = replace ? next->second : blocks;
        if (check.Blocks.size() != blocks.size() ||
            !EncodeMcu(writer, coding, outPredictors, check.Blocks)) {
            why = QStringLiteral("a block needs a code the result's tables lack");
            return false;
        }
        checked.push_back(std::move(check));
        afterReplaced = replace;
        if (replace) ++next;
    }
    if (!bits.marker(0xD9) || next != replaced.end()) {
        why = QStringLiteral("the scan does not end where its MCUs do");
        return false;
    }
    writer.marker(0xD9);
    writer.finish();
    if (!CodedMcusHold(out, coding, checked)) {
        why = QStringLiteral("the recoded data does not decode to the intended blocks");
        return false;
    }
    if (!ScanStructureHolds(out, dataStart, scan)) {
        why = QStringLiteral("the recoded data's markers do not hold together");
        return false;
    }
    return true;
}

}  // namespace marquetta
