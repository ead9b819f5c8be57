#pragma once

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/export/jpeg_entropy_scan.h"

namespace marquetta {

// Writing a scan's entropy-coded data: bits, Huffman-coded blocks and
// copied stretches of a source's data; and the checks a result written so
// passes before it is used.

// Appends entropy-coded bits to a file, stuffing a 0x00 after each 0xFF. Bits
// go out 32 at a time, the four bytes stored at once where none is 0xFF,
// into a file grown ahead in large steps; finish() gives it its size.
class ScanBitWriter {
  public:
    explicit ScanBitWriter(QByteArray& out)
        : out_(out), begin_(out.data()), at_(begin_ + out.size()), end_(at_) {}

    // Appends the low `count` bits of `bits` (at most 31: a code with its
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
        std::memcpy(at_, bytes, static_cast<size_t>(count));
        at_ += count;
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
        return {at_ - begin_, filled_};
    }
    // Room for `count` more bytes.
    void reserve(qsizetype count) {
        if (end_ - at_ < count) grow(count);
    }
    void finish() {
        putBytes();
        out_.resize(at_ - begin_);
    }

  private:
    void grow(qsizetype count) {
        const qsizetype size = at_ - begin_;
        out_.resize(std::max(out_.size() * 2, size + count));
        begin_ = out_.data();
        at_ = begin_ + size;
        end_ = begin_ + out_.size();
    }
    static void putByte(char*& at, std::uint32_t byte) {
        *at++ = static_cast<char>(byte);
        if (byte == 0xFF) *at++ = '\0';
    }
    void putWord() {
        filled_ -= 32;
        const auto word = static_cast<std::uint32_t>(buffer_ >> filled_);
        reserve(8);
        const std::uint32_t inverse = ~word;
        if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) == 0) {
            qToBigEndian(word, at_);
            at_ += 4;
        } else {
            for (int shift = 24; shift >= 0; shift -= 8) putByte(at_, (word >> shift) & 0xFF);
        }
    }
    // Puts out the whole bytes held, leaving fewer than 8 bits.
    void putBytes() {
        if (filled_ < 8) return;
        reserve(8);
        while (filled_ >= 8) {
            filled_ -= 8;
            putByte(at_, static_cast<std::uint32_t>(buffer_ >> filled_) & 0xFF);
        }
    }

    QByteArray& out_;
    // The file's bytes, where the next goes, and the end of the room made.
    char* begin_;
    char* at_;
    char* end_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

// The bits a value of that magnitude takes (its size category).
inline int MagnitudeBits(int value) {
    return static_cast<int>(std::bit_width(static_cast<unsigned>(std::abs(value))));
}

// Appends the code of `symbol`; false when `table` has none.
bool PutSymbol(ScanBitWriter& writer, const JpegHuffmanTable& table, int symbol);

// Appends the `size` extra bits of `value`.
void PutExtra(ScanBitWriter& writer, int value, int size);

// Codes one MCU's blocks with the tables of `scan`, the DC predictors before
// it in `predictors` (updated). False when a table lacks a code a block needs
// or a value is beyond baseline coding.
bool EncodeMcu(ScanBitWriter& writer, const JpegEntropyScan& scan, int (&predictors)[4],
               const McuBlocks& blocks);

// Copies the source's bits [from, to) to the writer. Where the writer stands
// at the same bit of its byte as `from`, the bytes are copied as they stand,
// restart markers included; otherwise each byte is shifted into place and
// stuffed anew, which the caller keeps to data without markers.
void CopyScanBits(const QByteArray& source, ScanBitPosition from, ScanBitPosition to,
                  ScanBitWriter& writer);

// True when the entropy-coded data from `start` holds only stuffed bytes and
// the restart markers `scan` needs, in order, and ends with EOI at the end of
// `out`.
bool ScanStructureHolds(const QByteArray& out, qsizetype start, const JpegEntropyScan& scan);

// An MCU coded anew or placed after one: where it lies in the result, the
// predictors before it and what it must decode to.
struct CheckedMcu {
    ScanBitPosition At;
    int Predictors[4] = {};
    McuBlocks Blocks;
};

// True when each of `checked` decodes from `out` with the tables of `scan`
// to its blocks.
bool CodedMcusHold(const QByteArray& out, const JpegEntropyScan& scan,
                   const std::vector<CheckedMcu>& checked);

}  // namespace marquetta
