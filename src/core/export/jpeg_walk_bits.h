#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdint>

#include "core/export/jpeg_huffman_table.h"

namespace marquetta {

// The bits of a scan as the walk and the recode read them: 64 at a time,
// left-aligned, the stuffed bytes taken out as they are loaded, zeros past a
// marker or the file's end.
class WalkBits {
  public:
    WalkBits(const QByteArray& file, ScanBitPosition at)
        : data_(reinterpret_cast<const unsigned char*>(file.constData())), size_(file.size()) {
        moveTo(at);
    }

    void moveTo(ScanBitPosition at) {
        next_ = at.Byte;
        buffer_ = 0;
        count_ = 0;
        padded_ = 0;
        stopped_ = false;
        fill();
        drop(at.Bit);
    }

    // Loads bytes until at least 57 bits are there.
    void fill() {
        if (!stopped_ && next_ + 8 <= size_) {
            // Eight bytes without a 0xFF (nearly always) hold no stuffing and
            // no marker: as many as fit are loaded at once.
            const auto word = qFromBigEndian<std::uint64_t>(data_ + next_);
            const std::uint64_t inverse = ~word;
            if (((inverse - 0x0101010101010101ULL) & ~inverse & 0x8080808080808080ULL) == 0) {
                const int bytes = (64 - count_) / 8;
                const int filled = count_ + 8 * bytes;
                std::uint64_t taken = word >> count_;
                if (filled < 64) taken &= ~(~std::uint64_t{0} >> filled);
                buffer_ |= taken;
                count_ = filled;
                next_ += bytes;
                return;
            }
        }
        while (count_ <= 56) {
            std::uint64_t byte = 0;
            bool real = false;
            if (!stopped_ && next_ < size_) {
                byte = data_[next_];
                if (byte != 0xFF) {
                    ++next_;
                    real = true;
                } else if (next_ + 1 < size_ && data_[next_ + 1] == 0x00) {
                    next_ += 2;
                    real = true;
                } else {
                    stopped_ = true;
                    byte = 0;
                }
            }
            if (!real) padded_ += 8;
            buffer_ |= byte << (56 - count_);
            count_ += 8;
        }
    }
    bool decode(const JpegHuffmanTable& table, int& symbol) {
        const int entry = table.Lookup[buffer_ >> (64 - JpegHuffmanTable::kLookupBits)];
        if (entry != 0) {
            symbol = entry & 0xFF;
            drop(entry >> 8);
            return true;
        }
        for (int length = JpegHuffmanTable::kLookupBits + 1; length <= 16; ++length) {
            const auto code = static_cast<std::int32_t>(buffer_ >> (64 - length));
            if (code <= table.MaxCode[length]) {
                const int index = table.FirstIndex[length] + (code - table.FirstCode[length]);
                if (index < 0 || index >= table.SymbolCount) return false;
                symbol = table.Symbols[index];
                drop(length);
                return true;
            }
        }
        return false;
    }
    // The next `count` bits (1 to 32), left where they are.
    std::uint32_t peek(int count) const {
        return static_cast<std::uint32_t>(buffer_ >> (64 - count));
    }
    std::uint32_t get(int count) {
        if (count == 0) return 0;
        const auto value = static_cast<std::uint32_t>(buffer_ >> (64 - count));
        drop(count);
        return value;
    }
    void drop(int count) {
        buffer_ <<= count;
        count_ -= count;
    }
    int count() const { return count_; }
    // True when the bits read ran past the data into the zeros after it.
    bool overrun() const { return count_ < padded_; }

    // Where the next bit lies in the file.
    ScanBitPosition position() const {
        int back = count_ - padded_;
        qsizetype at = next_;
        const auto stepBack = [&] {
            at -= at >= 2 && data_[at - 1] == 0x00 && data_[at - 2] == 0xFF ? 2 : 1;
        };
        for (; back >= 8; back -= 8) stepBack();
        if (back == 0) return {at, 0};
        stepBack();
        return {at, 8 - back};
    }
    // Skips the padding bits to the byte boundary; true when the marker
    // `code` follows there, and then moves past it.
    bool marker(int code) {
        drop((count_ - padded_) % 8);
        if (count_ != padded_ || !stopped_ || next_ + 1 >= size_ || data_[next_ + 1] != code) {
            return false;
        }
        marker_ = next_;
        next_ += 2;
        buffer_ = 0;
        count_ = 0;
        padded_ = 0;
        stopped_ = false;
        fill();
        return true;
    }
    // Where the last marker that marker() passed begins.
    qsizetype lastMarker() const { return marker_; }

  private:
    const unsigned char* data_;
    qsizetype size_;
    qsizetype next_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    int padded_ = 0;
    bool stopped_ = false;
    qsizetype marker_ = 0;
};

// Reads the entropy-coded bits of a scan one symbol or value at a time,
// each read checked: false once it runs into a marker or past the data's
// end.
class ScanBitReader {
  public:
    ScanBitReader(const QByteArray& file, qsizetype start)
        : bits_(file, ScanBitPosition{start, 0}) {}
    // Reads `count` bits (at most 16).
    bool read(int count, std::uint32_t& value) {
        if (bits_.count() < 32) bits_.fill();
        value = bits_.get(count);
        return !bits_.overrun();
    }
    // Decodes one symbol of `table`.
    bool decode(const JpegHuffmanTable& table, int& symbol) {
        if (bits_.count() < 32) bits_.fill();
        return bits_.decode(table, symbol) && !bits_.overrun();
    }
    ScanBitPosition position() const { return bits_.position(); }
    void moveTo(ScanBitPosition at) { bits_.moveTo(at); }
    // Skips to the next byte boundary and reads the restart marker `n`
    // (0..7); false when another marker or none is there.
    bool restart(int n) { return bits_.marker(0xD0 + n); }
    // True when the data ends here (after byte alignment) with EOI.
    bool atEnd() const {
        WalkBits rest = bits_;
        return rest.marker(0xD9);
    }

  private:
    WalkBits bits_;
};

// The value of `size` extra bits as the JPEG standard extends them.
inline int ExtendBits(std::uint32_t bits, int size) {
    if (size == 0) return 0;
    return bits < (1u << (size - 1)) ? static_cast<int>(bits) - (1 << size) + 1
                                     : static_cast<int>(bits);
}

}  // namespace marquetta
