/*
 * Finds a TIFF header's byte order and reads, writes and clears numbers of one or more bytes in
 * that order, each access bounded by the block's size. TiffEntry walks a directory's 12-byte
 * entries through those bounded reads to find a tag.
 */
#include "core/image/tiff_bytes.h"

#include <utility>

namespace marquetta {

std::optional<bool> TiffBigEndianAt(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || bytes.size() - at < 8) return std::nullopt;
    const QByteArray header = bytes.mid(at, 4);
    if (header == QByteArray("II*\0", 4)) return false;
    if (header == QByteArray("MM\0*", 4)) return true;
    return std::nullopt;
}

std::optional<uint32_t> TiffBytes::Read(qsizetype at, int size) const {
    if (!Fits(at, size)) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        // std::as_const picks the const operator[] so a read does not detach the shared array.
        // Little-endian bytes are taken last first: bytes 01 02 give 0x0201.
        const auto byte =
            static_cast<uint8_t>(std::as_const(bytes_)[at + (bigEndian_ ? i : size - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

bool TiffBytes::Write(qsizetype at, int size, uint32_t value) {
    if (!Fits(at, size)) return false;
    for (int i = 0; i < size; ++i) {
        const qsizetype place = at + (bigEndian_ ? size - 1 - i : i);
        // Byte i of the value, lowest first, goes to the last place for big-endian and to the
        // first for little-endian.
        bytes_[place] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return true;
}

void TiffBytes::WriteZeroes(qsizetype at, qsizetype count) {
    if (!Fits(at, count)) return;
    for (qsizetype i = 0; i < count; ++i) bytes_[at + i] = '\0';
}

std::optional<qsizetype> TiffEntry(const TiffBytes& tiff, qsizetype directory, uint16_t tag) {
    constexpr qsizetype kEntrySize = 12;
    const std::optional<uint32_t> count = tiff.Read(directory, 2);
    if (!count) return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i) {
        // Entries follow the 2-byte count: entry 0 at directory + 2, entry 3 at directory + 38; an
        // entry past the end ends the search with nothing.
        const qsizetype entry = directory + 2 + qsizetype(i) * kEntrySize;
        const std::optional<uint32_t> found = tiff.Read(entry, 2);
        if (!found) return std::nullopt;
        if (*found == tag) return entry;
    }
    return std::nullopt;
}

}  // namespace marquetta
