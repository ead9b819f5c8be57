#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>

namespace marquetta {

// The Huffman tables of a JPEG scan as the splice reads and writes them,
// and where a bit of its data lies.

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
// Symbols; false when they do not make a prefix code that leaves the all-ones
// codes free.
bool CompleteHuffmanTable(JpegHuffmanTable& table);

// A bit position in the file: byte and bit (0 the byte's highest).
struct ScanBitPosition {
    qsizetype Byte = 0;
    int Bit = 0;
};

}  // namespace marquetta
