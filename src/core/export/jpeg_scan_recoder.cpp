/*
 * Recodes a scan's entropy data with another set's Huffman tables in resumable steps, optionally
 * multiplying each coefficient by a factor. The constructor lays out one BlockCoding per block of
 * an MCU. Each codeUntil call continues from next_: it moves plain MCUs symbol by symbol, and
 * fully decodes, scales and re-encodes each replaced MCU and the MCU after a run of them, noting
 * these as CheckedMcu entries. The read position, the predictors and the writer persist between
 * calls, so steps must come with rising `end`. finish then writes EOI and decodes the checked MCUs
 * back.
 */
#include "core/export/jpeg_scan_recoder.h"

#include <algorithm>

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
    // A JPEG Huffman code takes at most 16 bits and its extra bits at most 11, so 32 buffered bits
    // cover one code and its extras.
    if (bits.count() < 32) bits.fill();
    int size = 0;
    if (!bits.decode(dc, size) || size > 11) return false;
    // The source predictor rebuilds each block's absolute DC from the source's differences. For
    // example, predictor 40 and a coded difference of -3 give 37.
    const int value = sourcePredictor + ExtendBits(bits.get(size), size);
    if (!IsBaselineDcValue(value)) return false;
    sourcePredictor = value;
    int outValue = value;
    if constexpr (Scaled) {
        outValue = value * scale[0];
        if (!IsBaselineDcValue(outValue)) return false;
    }
    // The difference is taken against the output's own predictor. With factor 2, source DCs 37
    // then 40 become 74 then 80 and are coded as 74 and then 6.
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
        // Size 0 is either end of block (run 0) or sixteen zeros (run 15). Neither carries extra
        // bits, so the symbol is only re-coded.
        if (size == 0) {
            const int length = toAc.Length[symbol];
            if (length == 0) return false;
            writer.put(toAc.Code[symbol], length);
            if (run != 15) break;
            // The 15 added here plus the loop's increment skip sixteen zeros. A zero run that
            // reaches the last position leaves no nonzero value to follow it, so it is rejected.
            k += 15;
            if (k >= 63) return false;
            continue;
        }
        k += run;
        // k now points at the nonzero value. A run past 63 overflows the block, and baseline AC
        // sizes stop at 10.
        if (k > 63 || size > 10) return false;
        if constexpr (Scaled) {
            // With a factor of 1 the value and its size do not change, so the plain path below
            // copies the source's extra bits.
            if (scale[k] != 1) {
                const int product = ExtendBits(bits.get(size), size) * scale[k];
                if (!IsBaselineAcValue(product)) return false;
                // The product can need more bits than the source value, so the symbol is rebuilt
                // with the same run and the new size. For example, value 3 (size 2) times 5 is 15
                // (size 4), giving symbol run<<4|4.
                const int outSize = MagnitudeBits(product);
                const int outSymbol = run << 4 | outSize;
                const int length = toAc.Length[outSymbol];
                if (length == 0) return false;
                // Negative values go out in ones' complement form, as the low bits of product - 1.
                // For example, -15 gives -16, whose low 4 bits are 0000.
                const auto extra = static_cast<std::uint32_t>(product < 0 ? product - 1 : product);
                writer.put(static_cast<std::uint32_t>(toAc.Code[outSymbol]) << outSize |
                               (extra & ((1u << outSize) - 1u)),
                           length + outSize);
                continue;
            }
        }
        const int length = toAc.Length[symbol];
        if (length == 0) return false;
        // The size is unchanged here, so the source's extra bits follow the new code as they
        // stand.
        writer.put(static_cast<std::uint32_t>(toAc.Code[symbol]) << size | bits.get(size),
                   length + size);
    }
    return true;
}

}  // namespace

ScanRecoder::ScanRecoder(const QByteArray& source, const JpegEntropyScan& scan,
                         const JpegEntropyScan& coding, const ComponentScales* scales,
                         QByteArray& out)
    : source_(source),
      scan_(scan),
      coding_(coding),
      scales_(scales),
      out_(out),
      dataStart_(out.size()),
      bits_(source, ScanBitPosition{scan.HeaderEnd, 0}),
      writer_(out) {
    // Reserves roughly the source's entropy data plus a thirty-second of the whole file and 64
    // bytes. Modest growth over the source then needs no reallocation.
    writer_.reserve((source.size() - scan.HeaderEnd) + (source.size() >> 5) + 64);
    // Adds one entry per block in MCU order; a component sampled 2x1 gives two consecutive
    // entries. Source tables come from `scan`'s component, result tables from `coding`'s component
    // at the same index.
    for (size_t c = 0; c < scan.Components.size(); ++c) {
        const JpegScanComponent& comp = scan.Components[c];
        for (int b = 0; b < comp.H * comp.V; ++b) {
            blockCoding_.push_back(
                {&scan.Dc[comp.DcTable], &scan.Ac[comp.AcTable],
                 &coding.Dc[coding.Components[c].DcTable], &coding.Ac[coding.Components[c].AcTable],
                 scales != nullptr ? (*scales)[c].data() : nullptr, static_cast<int>(c)});
        }
    }
}

bool ScanRecoder::codeUntil(qint64 end, const ReplacedMcus& replaced, RowStarts rows,
                            QString& why) {
    const qint64 total = static_cast<qint64>(scan_.McuColumns) * scan_.McuRows;
    const qint64 interval = scan_.RestartInterval;
    // lower_bound resumes at the first replaced MCU not yet coded, skipping those handled in
    // earlier steps.
    auto next = replaced.lower_bound(next_);
    // The hot state in locals, where the compiler keeps it in registers.
    WalkBits bits = bits_;
    ScanBitWriter& writer = writer_;
    int* const sourcePredictors = sourcePredictors_;
    int* const outPredictors = outPredictors_;
    bool ok = true;
    // entered_ is cleared on each advance only. A step that stops at `end` leaves it set, so the
    // next step does not read the restart marker or note the row start a second time.
    for (; next_ < total; ++next_, entered_ = false) {
        const qint64 mcu = next_;
        if (!entered_) {
            // Restart markers cycle RST0 to RST7. With an interval of 4, RST0 precedes MCU 4 and
            // RST1 precedes MCU 8. MCU 36 gets RST0 again, since (36/4-1)%8 = 0.
            if (interval > 0 && mcu > 0 && mcu % interval == 0) {
                const int n = static_cast<int>((mcu / interval - 1) % 8);
                if (!bits.marker(0xD0 + n)) {
                    why = QStringLiteral("a restart marker is missing or out of order");
                    ok = false;
                    break;
                }
                writer.marker(0xD0 + n);
                // After a restart both the source's and the result's DC predictors start again
                // from zero.
                std::fill(sourcePredictors, sourcePredictors + 4, 0);
                std::fill(outPredictors, outPredictors + 4, 0);
            }
            const qint64 row = mcu / scan_.McuColumns;
            // A row is noted only at its first MCU, and only when the list holds exactly the rows
            // before it. A list that already holds this row is left as it is.
            if (rows.InSource != nullptr && mcu % scan_.McuColumns == 0 &&
                static_cast<qint64>(rows.InSource->size()) == row) {
                McuRowStart start;
                start.At = bits.position();
                std::copy(sourcePredictors, sourcePredictors + 4, std::begin(start.Predictors));
                rows.InSource->push_back(start);
            }
            if (rows.InResult != nullptr && mcu % scan_.McuColumns == 0 &&
                static_cast<qint64>(rows.InResult->size()) == row) {
                McuRowStart start;
                start.At = writer.position();
                std::copy(outPredictors, outPredictors + 4, std::begin(start.Predictors));
                rows.InResult->push_back(start);
            }
            entered_ = true;
        }
        // This stop comes after the entry work above, so `end`'s own restart marker and row start
        // are already taken when the step ends.
        if (mcu >= end) break;
        const bool replace = next != replaced.end() && next->first == mcu;
        // The MCU right after a replaced one also takes the full decode-and-encode path below and
        // is checked.
        if (!replace && !afterReplaced_) {
            for (const BlockCoding& block : blockCoding_) {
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
                    ok = false;
                    break;
                }
            }
            if (ok && bits.overrun()) {
                why = QStringLiteral("the scan's data does not decode");
                ok = false;
            }
            if (!ok) break;
            continue;
        }
        // A replaced MCU, or the one after a run of them: decoded whole and
        // coded from its blocks, then checked.
        ScanBitReader reader(source_, 0);
        reader.moveTo(bits.position());
        int(&predictors)[4] = sourcePredictors_;
        if (!DecodeMcu(reader, scan_, predictors, blocks_)) {
            why = QStringLiteral("the scan's data does not decode");
            ok = false;
            break;
        }
        bits = WalkBits(source_, reader.position());
        // The source's blocks are always decoded here, which advances the position and the
        // predictors. For a replaced MCU, though, its given blocks are what get encoded.
        if (scales_ != nullptr && !ScaleMcus(scan_, *scales_, blocks_.data(), 1)) {
            why = QStringLiteral("a value is beyond baseline coding once scaled");
            ok = false;
            break;
        }
        CheckedMcu check;
        // The result position and the predictors are saved before encoding, so finish can decode
        // this MCU back from here and compare it with Blocks.
        check.At = writer.position();
        std::copy(outPredictors, outPredictors + 4, std::begin(check.Predictors));
        check.Blocks = replace ? next->second : blocks_;
        // A replacement whose block count differs from the scan's MCU is rejected before anything
        // is encoded.
        if (check.Blocks.size() != blocks_.size() ||
            !EncodeMcu(writer, coding_, outPredictors_, check.Blocks)) {
            why = QStringLiteral("a block needs a code the result's tables lack");
            ok = false;
            break;
        }
        checked_.push_back(std::move(check));
        afterReplaced_ = replace;
        if (replace) {
            ++next;
            ++replacedCoded_;
        }
    }
    // The walker's position is stored back on failure as well as on success.
    bits_ = bits;
    return ok;
}

bool ScanRecoder::finish(const ReplacedMcus& replaced, QString& why) {
    const qint64 total = static_cast<qint64>(scan_.McuColumns) * scan_.McuRows;
    // Three conditions must all hold: every MCU is coded, EOI follows them directly in the source,
    // and every replaced MCU was used. A replaced index beyond the scan leaves replacedCoded_
    // short.
    if (next_ != total || !bits_.marker(0xD9) || replacedCoded_ != replaced.size()) {
        why = QStringLiteral("the scan does not end where its MCUs do");
        return false;
    }
    writer_.marker(0xD9);
    writer_.finish();
    // Each MCU coded from blocks is decoded back from its saved position and predictors. After
    // that, the markers are checked from where this recoder's data starts in `out`.
    if (!CodedMcusHold(out_, coding_, checked_)) {
        why = QStringLiteral("the recoded data does not decode to the intended blocks");
        return false;
    }
    if (!ScanStructureHolds(out_, dataStart_, scan_)) {
        why = QStringLiteral("the recoded data's markers do not hold together");
        return false;
    }
    return true;
}

}  // namespace marquetta
