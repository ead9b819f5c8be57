#include "core/image/exif_thumbnail_unlink.h"

#include <cstdint>
#include <optional>

namespace marquetta {

namespace {

constexpr uint16_t kJpegOffsetTag = 0x0201;
constexpr uint16_t kJpegLengthTag = 0x0202;
constexpr uint16_t kStripOffsetsTag = 0x0111;
constexpr uint16_t kStripByteCountsTag = 0x0117;
constexpr qsizetype kEntrySize = 12;

// Reads and writes the block's numbers in its own byte order, every access
// checked against the block's end.
class TiffBytes {
  public:
    explicit TiffBytes(QByteArray& bytes) : bytes_(bytes) {
        if (bytes.size() >= 8 && bytes.startsWith("II*")) {
            bigEndian_ = false;
            valid_ = bytes[3] == '\0';
        } else if (bytes.size() >= 8 && bytes.startsWith("MM") && bytes[2] == '\0' &&
                   bytes[3] == '*') {
            bigEndian_ = true;
            valid_ = true;
        }
    }

    bool Valid() const { return valid_; }

    std::optional<uint32_t> Read(qsizetype at, int size) const {
        if (at < 0 || at > bytes_.size() - size) return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const auto byte = static_cast<uint8_t>(bytes_[at + (bigEndian_ ? i : size - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    void WriteZeroes(qsizetype at, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) bytes_[at + i] = '\0';
    }

    qsizetype Size() const { return bytes_.size(); }

  private:
    QByteArray& bytes_;
    bool bigEndian_ = false;
    bool valid_ = false;
};

// The value of a tag in the directory at `directory` that holds one SHORT or
// LONG, or none.
std::optional<uint32_t> SingleValue(const TiffBytes& tiff, qsizetype directory, uint16_t tag) {
    const std::optional<uint32_t> count = tiff.Read(directory, 2);
    if (!count) return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i) {
        const qsizetype entry = directory + 2 + static_cast<qsizetype>(i) * kEntrySize;
        if (tiff.Read(entry, 2) != tag) continue;
        const std::optional<uint32_t> type = tiff.Read(entry + 2, 2);
        if (tiff.Read(entry + 4, 4) != 1u || !type) return std::nullopt;
        if (*type == 3) return tiff.Read(entry + 8, 2);
        if (*type == 4) return tiff.Read(entry + 8, 4);
        return std::nullopt;
    }
    return std::nullopt;
}

// Clears the bytes a thumbnail directory points to, where they lie wholly in
// the block.
void ClearThumbnailBytes(TiffBytes& tiff, qsizetype directory) {
    const std::pair<uint16_t, uint16_t> kinds[] = {{kJpegOffsetTag, kJpegLengthTag},
                                                   {kStripOffsetsTag, kStripByteCountsTag}};
    for (const auto& [offsetTag, lengthTag] : kinds) {
        const std::optional<uint32_t> offset = SingleValue(tiff, directory, offsetTag);
        const std::optional<uint32_t> length = SingleValue(tiff, directory, lengthTag);
        if (!offset || !length) continue;
        if (*offset < 8 || qsizetype(*offset) + qsizetype(*length) > tiff.Size()) continue;
        tiff.WriteZeroes(*offset, *length);
    }
}

}  // namespace

bool UnlinkExifThumbnail(QByteArray& exif) {
    QByteArray edited = exif;
    TiffBytes tiff(edited);
    if (!tiff.Valid()) return false;
    const std::optional<uint32_t> first = tiff.Read(4, 4);
    if (!first) return false;
    const std::optional<uint32_t> count = tiff.Read(*first, 2);
    if (!count) return false;
    const qsizetype link = qsizetype(*first) + 2 + qsizetype(*count) * kEntrySize;
    const std::optional<uint32_t> second = tiff.Read(link, 4);
    if (!second) return false;
    if (*second == 0) return true;
    if (tiff.Read(*second, 2)) ClearThumbnailBytes(tiff, *second);
    tiff.WriteZeroes(link, 4);
    exif = edited;
    return true;
}

}  // namespace marquetta
