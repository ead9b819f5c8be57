#include "core/export/jpeg_entropy_splice.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/export/jpeg_zigzag.h"

namespace marquetta {

namespace {

// Appends entropy-coded bits to a file, stuffing a 0x00 after each 0xFF.
class ScanBitWriter {
  public:
    explicit ScanBitWriter(QByteArray& out) : out_(out) {}

    void put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = byte_ << 1 | ((bits >> i) & 1u);
            if (++filled_ == 8) emit();
        }
    }
    // Pads the last byte with 1 bits, as encoders do before a marker.
    void align() {
        while (filled_ != 0) put(1, 1);
    }
    void marker(int code) {
        align();
        out_.append(static_cast<char>(0xFF));
        out_.append(static_cast<char>(code));
    }
    ScanBitPosition position() const { return {out_.size(), filled_}; }

  private:
    void emit() {
        out_.append(static_cast<char>(byte_));
        if (byte_ == 0xFF) out_.append('\0');
        byte_ = 0;
        filled_ = 0;
    }

    QByteArray& out_;
    std::uint32_t byte_ = 0;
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

// Copies the source's bits [from, to) to the writer.
void copyBits(const QByteArray& source, ScanBitPosition from, ScanBitPosition to,
              ScanBitWriter& writer) {
    ScanBitReader reader(source, from.Byte);
    reader.moveTo(from);
    std::uint32_t bits = 0;
    while (reader.position().Byte + 2 < to.Byte) {
        reader.read(8, bits);
        writer.put(bits, 8);
    }
    while (reader.position().Byte != to.Byte || reader.position().Bit != to.Bit) {
        reader.read(1, bits);
        writer.put(bits, 1);
    }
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

}  // namespace

bool SpliceEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                       const ReplacedMcus& replaced, QByteArray& out, QString& why) {
    ScanBitReader reader(source, scan.HeaderEnd);
    ScanBitWriter writer(out);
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
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    auto next = replaced.begin();
    int restarts = 0;
    for (qint64 mcu = 0; mcu < total; ++mcu) {
        if (scan.RestartInterval > 0 && mcu > 0 && mcu % scan.RestartInterval == 0) {
            endRun();
            if (!reader.restart(restarts % 8)) {
                why = QStringLiteral("a restart marker is missing or out of order");
                return false;
            }
            writer.marker(0xD0 + restarts % 8);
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
    if (!checkMcus(out, scan, checked)) {
        why = QStringLiteral("the spliced data does not decode to the intended blocks");
        return false;
    }
    return true;
}

}  // namespace marquetta
