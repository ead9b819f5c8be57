/*
 * Cuts the thumbnail out of an EXIF block in place. It finds the first directory from the TIFF
 * header and the link that follows its last entry. If the link is nonzero, it clears the bytes the
 * second directory names and then zeroes the link. The work is done on a copy that replaces the
 * caller's block only once every read has succeeded.
 */
#include "core/image/exif_thumbnail_unlink.h"

#include <cstdint>
#include <optional>

#include "core/image/tiff_bytes.h"

namespace marquetta {

namespace {

constexpr uint16_t kJpegOffsetTag = 0x0201;
constexpr uint16_t kJpegLengthTag = 0x0202;
constexpr uint16_t kStripOffsetsTag = 0x0111;
constexpr uint16_t kStripByteCountsTag = 0x0117;
constexpr qsizetype kEntrySize = 12;

// The value of a tag in the directory at `directory` that holds one SHORT or
// LONG, or none.
std::optional<uint32_t> SingleValue(const TiffBytes& tiff, qsizetype directory, uint16_t tag) {
    const std::optional<uint32_t> count = tiff.Read(directory, 2);
    if (!count) return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i) {
        // Entries are 12 bytes each after the 2-byte count. For a directory at 8, entry 3 starts
        // at 8 + 2 + 36 = 46.
        const qsizetype entry = directory + 2 + static_cast<qsizetype>(i) * kEntrySize;
        if (tiff.Read(entry, 2) != tag) continue;
        const std::optional<uint32_t> type = tiff.Read(entry + 2, 2);
        if (tiff.Read(entry + 4, 4) != 1u || !type) return std::nullopt;
        // A single SHORT sits in the first two bytes of the 4-byte value field.
        if (*type == 3) return tiff.Read(entry + 8, 2);
        if (*type == 4) return tiff.Read(entry + 8, 4);
        return std::nullopt;
    }
    return std::nullopt;
}

// Clears the bytes a thumbnail directory points to, where they lie wholly in
// the block.
void ClearThumbnailBytes(TiffBytes& tiff, qsizetype directory) {
    // Both the JPEG form and the strip form are tried, and each pair is cleared only when its
    // offset and its length are single numbers.
    const std::pair<uint16_t, uint16_t> kinds[] = {{kJpegOffsetTag, kJpegLengthTag},
                                                   {kStripOffsetsTag, kStripByteCountsTag}};
    for (const auto& [offsetTag, lengthTag] : kinds) {
        const std::optional<uint32_t> offset = SingleValue(tiff, directory, offsetTag);
        const std::optional<uint32_t> length = SingleValue(tiff, directory, lengthTag);
        if (!offset || !length) continue;
        // An offset below 8 would point into the TIFF header. The end is summed in qsizetype and
        // must not pass the block's size, so only bytes wholly inside the block are zeroed.
        if (*offset < 8 || qsizetype(*offset) + qsizetype(*length) > tiff.Size()) continue;
        tiff.WriteZeroes(*offset, *length);
    }
}

}  // namespace

bool UnlinkExifThumbnail(QByteArray& exif) {
    const std::optional<bool> bigEndian = TiffBigEndianAt(exif, 0);
    if (!bigEndian) return false;
    QByteArray edited = exif;
    TiffBytes tiff(edited, *bigEndian);
    const std::optional<uint32_t> first = tiff.Read(4, 4);
    if (!first) return false;
    const std::optional<uint32_t> count = tiff.Read(*first, 2);
    if (!count) return false;
    // The next-directory link follows the last entry. For a first directory at 8 with 10 entries,
    // it sits at 8 + 2 + 120 = 130.
    const qsizetype link = qsizetype(*first) + 2 + qsizetype(*count) * kEntrySize;
    const std::optional<uint32_t> second = tiff.Read(link, 4);
    if (!second) return false;
    // A zero link means there is no thumbnail, which already counts as success.
    if (*second == 0) return true;
    // The thumbnail's bytes are cleared only when the second directory's count is readable, but
    // the link is cut either way.
    if (tiff.Read(*second, 2)) ClearThumbnailBytes(tiff, *second);
    tiff.WriteZeroes(link, 4);
    // This is the only place the caller's block changes.
    exif = edited;
    return true;
}

}  // namespace marquetta
