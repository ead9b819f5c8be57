#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace marquetta {

// The IFD0 entry that points to the EXIF sub-directory.
inline constexpr uint16_t kExifDirectoryTag = 0x8769;

// The byte order of a TIFF header ("II*\0" or "MM\0*") at `at`: true for
// big-endian; nothing when no header starts there.
std::optional<bool> TiffBigEndianAt(const QByteArray& bytes, qsizetype at);

// Reads and writes the numbers of a TIFF-structured block in one byte order,
// every access checked against the block's end. A block can hold parts in
// another order (a maker note with a header of its own): each part gets its
// own view.
class TiffBytes {
  public:
    TiffBytes(QByteArray& bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    // A value of `size` bytes (1, 2 or 4) at `at`; nothing beyond the end.
    std::optional<uint32_t> Read(qsizetype at, int size) const;
    // Writes a value of `size` bytes; false, with nothing written, beyond the end.
    bool Write(qsizetype at, int size, uint32_t value);
    // Clears `count` bytes from `at`, where they lie wholly in the block.
    void WriteZeroes(qsizetype at, qsizetype count);

    bool BigEndian() const { return bigEndian_; }
    qsizetype Size() const { return bytes_.size(); }

  private:
    bool Fits(qsizetype at, qsizetype count) const {
        return at >= 0 && count >= 0 && count <= bytes_.size() && at <= bytes_.size() - count;
    }

    QByteArray& bytes_;
    bool bigEndian_;
};

// The place of the entry for `tag` in the directory at `directory`; nothing
// when the directory cannot be read or has no such entry.
std::optional<qsizetype> TiffEntry(const TiffBytes& tiff, qsizetype directory, uint16_t tag);

}  // namespace marquetta
