#include "core/export/jpeg_entropy_splice.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/export/jpeg_walk_bits.h"
#include "core/export/jpeg_zigzag.h"

namespace marquetta {

namespace {

// Appends entropy-coded bits to a file, stuffing a 0x00 after each 0xFF. Bits
// go out 32 at a time, the four bytes stored at once where none is 0xFF,
// into a file grown ahead in large steps; finish() gives it its size.
class ScanBitWriter {
  public:
    explicit ScanBitWriter(QByteArray& out) : out_(out), size_(out.size()) {}

    // Appends the low `count` bits of `bits` (at most 26: a code with its
    // extra bits).
    void put(std::uint32_t bits, int count) {
        buffer_ = buffer_ << count | (bits & ((1u << count) - 1u));
        filled_ += count;
        if (filled_ >= 32) putWord();
    }
    // Appends bytes of entropy-coded data as they stand (stuffing and
    // markers included); the writer must be at a byte boundary.
    void raw(const char* bytes, qsizetype count) {
        putBytes();
        reserve(count);
        std::memcpy(out_.data() + size_, bytes, static_cast<size_t>(count));
        size_ += count;
    }
    bool aligned() {
        putBytes();
        return filled_ == 0;
    }
    // Pads the last byte with 1 bits, as encoders do before a marker.
    void align() {
        putBytes();
        if (filled_ != 0) put((1u << (8 - filled_)) - 1u, 8 - filled_);
        putBytes();
    }
    void marker(int code) {
        align();
        const char bytes[2] = {'\xFF', static_cast<char>(code)};
        raw(bytes, 2);
    }
    ScanBitPosition position() {
        putBytes();
        return {size_, filled_};
    }
    // Room for `count` more bytes.
    void reserve(qsizetype count) {
        if (size_ + count > out_.size()) out_.resize(std::max(out_.size() * 2, size_ + count));
    }
    void finish() {
        putBytes();
        out_.resize(size_);
    }

  private:
    void putByte(char*& at, std::uint32_t byte) {
        *at++ = static_cast<char>(byte);
        if (byte == 0xFF) *at++ = '\0';
    }
    void putWord() {
        filled_ -= 32;
        const auto word = static_cast<std::uint32_t>(buffer_ >> filled_);
        reserve(8);
        char* const start = out_.data();
        char* at = start + size_;
        const std::uint32_t inverse = ~word;
        if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) == 0) {
            qToBigEndian(word, at);
            at += 4;
        } else {
            for (int shift = 24; shift >= 0; shift -= 8) putByte(at, (word >> shift) & 0xFF);
        }
        size_ = at - start;
    }
    // Puts out the whole bytes held, leaving fewer than 8 bits.
    void putBytes() {
        if (filled_ < 8) return;
        reserve(8);
        char* const start = out_.data();
        char* at = start + size_;
        while (filled_ >= 8) {
            filled_ -= 8;
            putByte(at, static_cast<std::uint32_t>(buffer_ >> filled_) & 0xFF);
        }
        size_ = at - start;
    }

    QByteArray& out_;
    qsizetype size_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

int magnitudeBits(int value) {
    int size = 0;
    for (unsigned magnitude = static_cast<unsigned>(std::abs(value)); magnitude != 0;
         magnitude >>= 1) {
        ++size;
    }
    return size;
}

bool putSymbol(ScanBitWriter& writer, const JpegHuffmanTable& table, int symbol) {
    if (table.Length[symbol] == 0) return false;
    writer.put(table.Code[symbol], table.Length[symbol]);
    return true;
}

void putExtra(ScanBitWriter& writer, int value, int size) {
    if (size == 0) return;
    const int bits = value < 0 ? value - 1 : value;
    writer.put(static_cast<std::uint32_t>(bits) & ((1u << size) - 1u), size);
}

bool encodeBlock(ScanBitWriter& writer, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac,
                 int& predictor, const std::int16_t* block) {
    const int difference = block[0] - predictor;
    const int dcSize = magnitudeBits(difference);
    if (dcSize > 11 || !putSymbol(writer, dc, dcSize)) return false;
    putExtra(writer, difference, dcSize);
    predictor = block[0];
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = block[kNaturalOrder[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16) {
            if (!putSymbol(writer, ac, 0xF0)) return false;
        }
        const int size = magnitudeBits(value);
        if (size > 10 || !putSymbol(writer, ac, run << 4 | size)) return false;
        putExtra(writer, value, size);
        run = 0;
    }
    return run == 0 || putSymbol(writer, ac, 0x00);
}

bool encodeMcu(ScanBitWriter& writer, const JpegEntropyScan& scan, int (&predictors)[4],
               const McuBlocks& blocks) {
    const std::int16_t* next = blocks.data();
    for (size_t c = 0; c < scan.Components.size(); ++c) {
        const JpegScanComponent& comp = scan.Components[c];
        for (int b = 0; b < comp.H * comp.V; ++b, next += 64) {
            if (!encodeBlock(writer, scan.Dc[comp.DcTable], scan.Ac[comp.AcTable], predictors[c],
                             next)) {
                return false;
            }
        }
    }
    return true;
}

// Copies the source's bits [from, to) to the writer. Where the writer stands
// at the same bit of its byte as `from`, the bytes are copied as they stand,
// restart markers included; otherwise each byte is shifted into place and
// stuffed anew, which the caller keeps to data without markers.
void copyBits(const QByteArray& source, ScanBitPosition from, ScanBitPosition to,
              ScanBitWriter& writer) {
    const auto* data = reinterpret_cast<const unsigned char*>(source.constData());
    if (from.Byte == to.Byte) {
        if (to.Bit > from.Bit) writer.put(data[to.Byte] >> (8 - to.Bit), to.Bit - from.Bit);
        return;
    }
    qsizetype at = from.Byte;
    if (from.Bit != 0) {
        writer.put(data[at], 8 - from.Bit);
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

// True when the entropy-coded data from `start` holds only stuffed bytes and
// the restart markers `scan` needs, in order, and ends with EOI at the end of
// `out`.
bool structureHolds(const QByteArray& out, qsizetype start, const JpegEntropyScan& scan) {
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    const qint64 expected = scan.RestartInterval > 0 ? (total - 1) / scan.RestartInterval : 0;
    qint64 restarts = 0;
    const char* data = out.constData();
    const char* const end = data + out.size();
    for (const char* at = data + start; at < end;) {
        const auto* ff = static_cast<const char*>(std::memchr(at, 0xFF, end - at));
        if (ff == nullptr || ff + 1 >= end) return false;
        const int code = static_cast<unsigned char>(ff[1]);
        if (code == 0xD9) return ff + 2 == end && restarts == expected;
        if (code != 0x00) {
            if (code != 0xD0 + restarts % 8) return false;
            ++restarts;
        }
        at = ff + 2;
    }
    return false;
}

// An MCU the splice coded anew or placed after one: where it lies in the
// result, the predictors before it and what it must decode to.
struct CheckedMcu {
    ScanBitPosition At;
    int Predictors[4] = {};
    McuBlocks Blocks;
};

bool checkMcus(const QByteArray& out, const JpegEntropyScan& scan,
               const std::vector<CheckedMcu>& checked) {
    McuBlocks decoded;
    for (const CheckedMcu& mcu : checked) {
        ScanBitReader reader(out, mcu.At.Byte);
        reader.moveTo(mcu.At);
        int predictors[4];
        std::copy(std::begin(mcu.Predictors), std::end(mcu.Predictors), std::begin(predictors));
        if (!DecodeMcu(reader, scan, predictors, decoded) || decoded != mcu.Blocks) return false;
    }
    return true;
}

// Reads one block's symbols from `bits` and codes the same symbols with the
// tables `to`, the extra bits as they stand; only the DC difference is worked
// out again, for its predictor may differ. False on bad data or a symbol `to`
// has no code for. Takes what decodeBlock takes.
bool transcodeBlock(WalkBits& bits, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac,
                    const JpegHuffmanTable& toDc, const JpegHuffmanTable& toAc,
                    int& sourcePredictor, int& outPredictor, ScanBitWriter& writer) {
    if (bits.count() < 32) bits.fill();
    int size = 0;
    if (!bits.decode(dc, size) || size > 11) return false;
    const int value = sourcePredictor + ExtendBits(bits.get(size), size);
    if (!IsBaselineDcValue(value)) return false;
    sourcePredictor = value;
    const int difference = value - outPredictor;
    outPredictor = value;
    if (!putSymbol(writer, toDc, magnitudeBits(difference))) return false;
    putExtra(writer, difference, magnitudeBits(difference));
    for (int k = 1; k < 64; ++k) {
        if (bits.count() < 32) bits.fill();
        int symbol = 0;
        if (!bits.decode(ac, symbol)) return false;
        const int length = toAc.Length[symbol];
        if (length == 0) return false;
        const int run = symbol >> 4;
        size = symbol & 0x0F;
        if (size == 0) {
            writer.put(toAc.Code[symbol], length);
            if (run != 15) break;
            k += 15;
            if (k >= 63) return false;
            continue;
        }
        k += run;
        if (k > 63 || size > 10) return false;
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
        if (inRun) copyBits(source, runStart, reader.position(), writer);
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
            !encodeMcu(writer, scan, outPredictors, check.Blocks)) {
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
    if (!checkMcus(out, scan, checked)) {
        why = QStringLiteral("the spliced data does not decode to the intended blocks");
        return false;
    }
    if (!structureHolds(out, dataStart, scan)) {
        why = QStringLiteral("the spliced data's markers do not hold together");
        return false;
    }
    return true;
}

bool RecodeEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                       const JpegEntropyScan& coding, const ReplacedMcus& replaced, QByteArray& out,
                       QString& why) {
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
        int Component;
    };
    std::vector<BlockCoding> blockCoding;
    for (size_t c = 0; c < scan.Components.size(); ++c) {
        const JpegScanComponent& comp = scan.Components[c];
        for (int b = 0; b < comp.H * comp.V; ++b) {
            blockCoding.push_back({&scan.Dc[comp.DcTable], &scan.Ac[comp.AcTable],
                                   &coding.Dc[comp.DcTable], &coding.Ac[comp.AcTable],
                                   static_cast<int>(c)});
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
                if (!transcodeBlock(bits, *block.Dc, *block.Ac, *block.ToDc, *block.ToAc,
                                    sourcePredictors[block.Component],
                                    outPredictors[block.Component], writer)) {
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
        CheckedMcu check;
        check.At = writer.position();
        std::copy(std::begin(outPredictors), std::end(outPredictors), std::begin(check.Predictors));
        check.Blocks = replace ? next->second : blocks;
        if (check.Blocks.size() != blocks.size() ||
            !encodeMcu(writer, coding, outPredictors, check.Blocks)) {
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
    if (!checkMcus(out, coding, checked)) {
        why = QStringLiteral("the recoded data does not decode to the intended blocks");
        return false;
    }
    if (!structureHolds(out, dataStart, scan)) {
        why = QStringLiteral("the recoded data's markers do not hold together");
        return false;
    }
    return true;
}

}  // namespace marquetta
