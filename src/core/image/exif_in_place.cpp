/*
 * Edits a copy of a TIFF-structured EXIF block where its values already lie. Orientation is set in
 * the first directory, the pixel dimensions are set in the Exif directory it links to, and
 * UnlinkExifThumbnail runs last. All steps share one TiffBytes view of the copy, and any failure
 * discards the copy, so the caller never gets a half-edited block.
 */
#include "core/image/exif_in_place.h"

#include <cstdint>

#include "core/image/exif_thumbnail_unlink.h"
#include "core/image/tiff_bytes.h"

namespace marquetta {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kPixelXDimensionTag = 0xA002;
constexpr uint16_t kPixelYDimensionTag = 0xA003;
constexpr uint32_t kShort = 3;
constexpr uint32_t kLong = 4;

// Writes `value` over the tag's single SHORT or LONG value; true when the
// directory has no such tag or the value was written.
bool SetInPlace(TiffBytes& tiff, qsizetype directory, uint16_t tag, uint32_t value) {
    const std::optional<qsizetype> entry = TiffEntry(tiff, directory, tag);
    if (!entry) return true;
    const std::optional<uint32_t> type = tiff.Read(*entry + 2, 2);
    // An absent tag needs no edit, so only a present tag whose count is not one, or whose type is
    // neither SHORT nor LONG, makes the edit fail.
    if (tiff.Read(*entry + 4, 4) != 1u) return false;
    // A SHORT holds at most 65535, so a width of 70000 stored as SHORT fails here rather than
    // being cut to 4464.
    if (type == kShort && value <= 0xFFFF) return tiff.Write(*entry + 8, 2, value);
    if (type == kLong) return tiff.Write(*entry + 8, 4, value);
    return false;
}

}  // namespace

std::optional<QByteArray> UprightExifInPlace(const QByteArray& exif, QSize size) {
    const std::optional<bool> bigEndian = TiffBigEndianAt(exif, 0);
    if (!bigEndian || size.isEmpty()) return std::nullopt;
    QByteArray edited = exif;
    TiffBytes tiff(edited, *bigEndian);
    // Bytes 4 to 7 of the TIFF header give the first directory's offset; reading its 2-byte entry
    // count confirms that offset lies inside the block.
    const std::optional<uint32_t> first = tiff.Read(4, 4);
    if (!first || !tiff.Read(*first, 2)) return std::nullopt;
    if (!SetInPlace(tiff, *first, kOrientationTag, 1)) return std::nullopt;
    if (const std::optional<qsizetype> link = TiffEntry(tiff, *first, kExifDirectoryTag)) {
        const std::optional<uint32_t> directory = tiff.Read(*link + 8, 4);
        if (!directory || !tiff.Read(*directory, 2)) return std::nullopt;
        if (!SetInPlace(tiff, *directory, kPixelXDimensionTag, uint32_t(size.width())) ||
            !SetInPlace(tiff, *directory, kPixelYDimensionTag, uint32_t(size.height()))) {
            return std::nullopt;
        }
    }
    // Runs on the edited copy, so a thumbnail that cannot be unlinked throws away the value edits
    // too.
    if (!UnlinkExifThumbnail(edited)) return std::nullopt;
    return edited;
}

}  // namespace marquetta
