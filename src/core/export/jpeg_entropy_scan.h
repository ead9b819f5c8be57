#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace marquetta {

// The entropy-coded data of a sequential, Huffman-coded 8-bit JPEG of one
// interleaved scan (or one component), read straight from the file's bytes:
// where each MCU's bits begin, what its blocks hold, and how its tables code
// them. What the splice of a keep-quality result walks and copies.

// Baseline Huffman coding holds DC differences up to 11 bits; DC values from
// -1024 to 1023, which every block of 8-bit samples has, keep every
// difference within them.
inline constexpr int kBaselineMinDc = -1024;
inline constexpr int kBaselineMaxDc = 1023;
inline bool IsBaselineDcValue(int value) {
    return value >= kBaselineMinDc && value <= kBaselineMaxDc;
}

// One Huffman table of the file: its codes by symbol (for encoding) and the
// canonical decoding limits by code length.
struct JpegHuffmanTable {
    bool Defined = false;
    std::array<std::uint8_t, 17> Bits{};  // Bits[L]: codes of L bits
    std::array<std::uint8_t, 256> Symbols{};
    int SymbolCount = 0;
    // Encoding: the code and its length for each symbol; length 0 when the
    // table has no code for it.
    std::array<std::uint16_t, 256> Code{};
    std::array<std::uint8_t, 256> Length{};
    // Decoding: largest code of each length (-1: none), and where the codes
    // of each length start among Symbols.
    std::array<std::int32_t, 18> MaxCode{};
    std::array<std::int32_t, 17> FirstCode{};
    std::array<std::int32_t, 17> FirstIndex{};
    // The symbol of each code of at most kLookupBits bits, by the next
    // kLookupBits bits of the data: length << 8 | symbol, 0 for longer codes.
    static constexpr int kLookupBits = 9;
    std::array<std::uint16_t, 1 << kLookupBits> Lookup{};
    // For the walk, which keeps no AC value: an AC code and its extra bits
    // together, where they take at most kSkipBits bits, by the next
    // kSkipBits bits of the data: bits taken << 8 | what it does to the
    // block's position (kSkipEnd: end of block; kSkipZeros: sixteen zeros;
    // else the zeros before the value plus one); 0 otherwise.
    static constexpr int kSkipBits = 10;
    static constexpr int kSkipEnd = 0x80;
    static constexpr int kSkipZeros = 0x40;
    std::array<std::uint16_t, 1 << kSkipBits> Skip{};
};

// Builds the encoding and decoding forms of `table` from its Bits and
// Symbols; false when they do not make a prefix code.
bool CompleteHuffmanTable(JpegHuffmanTable& table);

struct JpegScanComponent {
    int Id = 0;
    int H = 1;
    int V = 1;
    int QuantTable = 0;
    int DcTable = 0;
    int AcTable = 0;
};

// What the frame and its one scan say.
struct JpegEntropyScan {
    int Width = 0;
    int Height = 0;
    std::vector<JpegScanComponent> Components;
    int McuColumns = 0;
    int McuRows = 0;
    int BlocksPerMcu = 0;
    int RestartInterval = 0;  // MCUs per interval; 0: no restart markers
    JpegHuffmanTable Dc[4];
    JpegHuffmanTable Ac[4];
    qsizetype HeaderEnd = 0;  // the first byte after the SOS segment
    qsizetype DataEnd = 0;    // the EOI marker, once the scan was walked
};

// Reads the headers of `file` up to its scan. False, with `why`, when the
// file is not a sequential Huffman JPEG of 8-bit samples with every component
// in one scan (or of one component), or its headers do not hold together.
bool ReadEntropyScan(const QByteArray& file, JpegEntropyScan& scan, QString& why);

// A bit position in the file: byte and bit (0 the byte's highest).
struct ScanBitPosition {
    qsizetype Byte = 0;
    int Bit = 0;
};

// Reads the entropy-coded bits of a scan, taking stuffed bytes (0xFF 0x00)
// as 0xFF and stopping at a marker.
class ScanBitReader {
  public:
    ScanBitReader(const QByteArray& file, qsizetype start);
    // Reads `count` bits (at most 16); false past the data's end.
    bool read(int count, std::uint32_t& value);
    // Decodes one symbol of `table`.
    bool decode(const JpegHuffmanTable& table, int& symbol);
    ScanBitPosition position() const { return {byte_, bit_}; }
    void moveTo(ScanBitPosition at) {
        byte_ = at.Byte;
        bit_ = at.Bit;
    }
    // Skips to the next byte boundary and reads the restart marker `n`
    // (0..7); false when another marker or none is there.
    bool restart(int n);
    // True when the data ends here (after byte alignment) with EOI.
    bool atEnd() const;
    qsizetype byte() const { return byte_; }

  private:
    // The next 25 bits or more of the data, left-aligned, 0 past its end or
    // a marker.
    std::uint32_t peek() const;
    // Moves on by `count` bits; false when they run into a marker or past
    // the data's end.
    bool skip(int count);

    const unsigned char* data_;
    qsizetype size_;
    qsizetype byte_;
    int bit_ = 0;
};

// One MCU's blocks, quantised, in natural (row by row) order, component by
// component and each component's blocks row by row.
using McuBlocks = std::vector<std::int16_t>;

// Decodes the MCU at the reader's position, with `predictors` (one per
// component) the DC values before it; updates them. False on bad data.
bool DecodeMcu(ScanBitReader& reader, const JpegEntropyScan& scan, int (&predictors)[4],
               McuBlocks& blocks);

// Where MCU rows begin in a scan, and the DC predictors there.
struct McuRowStart {
    ScanBitPosition At;
    int Predictors[4] = {};
};

// Where a scan can be entered without decoding what comes before: MCU
// Every * k starts at Starts[k], with those predictors. The walk gives the
// MCU rows' starts; restart markers give the intervals' starts.
struct ScanIndex {
    qint64 Every = 0;
    std::vector<McuRowStart> Starts;
};

// Decodes the MCUs [first, last] of the scan, from the start `index` gives
// before them, and appends their blocks to `blocks`, MCU by MCU. With `after`,
// also says where the MCU after `last` starts (past its restart marker, if
// one comes before it) and the predictors there, as a walk notes a row's
// start. False on bad data.
bool DecodeMcus(const QByteArray& file, const JpegEntropyScan& scan, const ScanIndex& index,
                qint64 first, qint64 last, std::vector<std::int16_t>& blocks,
                McuRowStart* after = nullptr);

// Finds where each restart interval of the scan starts from its markers
// alone, without decoding: every 0xFF of the data must be stuffed or a
// restart marker in order, as many as the frame's MCUs need, and EOI must
// end the data. Fills `index` (one start an interval, predictors 0) and
// scan.DataEnd. False, with `why`, for a scan without restart markers or
// one whose markers do not hold together.
bool IndexRestartIntervals(const QByteArray& file, JpegEntropyScan& scan, ScanIndex& index,
                           QString& why);

// Walks the whole scan: every MCU decoded, restart markers checked in order,
// EOI at the end. Fills `rows` (one per MCU row, the predictors those in
// effect for the row's first MCU, after a restart's reset) and
// scan.DataEnd. False, with `why`, when the data does not hold together.
bool WalkEntropyScan(const QByteArray& file, JpegEntropyScan& scan, std::vector<McuRowStart>& rows,
                     QString& why);

}  // namespace marquetta
