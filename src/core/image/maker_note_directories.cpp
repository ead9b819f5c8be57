/*
 * Locates the maker note inside a TIFF-structured EXIF block and collects, from each directory it
 * can reach, the numbers and data entries that may point at an embedded preview. MakerNotePlace
 * follows the first directory to the Exif directory and its 0x927C entry. HeaderOf reads the
 * maker's header to learn where the first directory lies, its byte order and the base its offsets
 * count from. DirectoryWalk then walks that directory and every sub-directory its LONG values or
 * data entries point to. All results land in one MakerNoteDirectories, so a note that cannot be
 * followed leaves it empty or partly filled.
 */
#include "core/image/maker_note_directories.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>

#include "core/image/tiff_bytes.h"

namespace marquetta {

namespace {

// Bounds on the walk: entries per directory, depth of sub-directories, directories collected, and
// how far before the block Samsung's binary note may reach (one segment's largest length).
constexpr uint16_t kMakerNoteTag = 0x927C;
constexpr qsizetype kEntrySize = 12;
constexpr uint32_t kMostEntries = 1000;
constexpr int kDeepest = 4;
constexpr size_t kMostDirectories = 64;
constexpr qsizetype kLongestSegment = 0xFFFF;

// Bytes of one value of each TIFF type (1 BYTE ... 13 IFD); 0 for unknown types.
int TypeSize(uint32_t type) {
    constexpr int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

// Where a maker note's directory starts, which byte order it is in and what
// its offsets count from, as its header says.
struct NoteHeader {
    // Offset of the first directory within the EXIF block.
    qsizetype DirectoryAt = 0;
    std::optional<bool> BigEndian;  // nothing: the block's own
    // The block offset that the note's own offsets are added to; 0 means the start of the block.
    qsizetype Base = 0;
};

// The byte order named by a two-byte mark: false for "II", true for "MM", nothing for anything
// else, including a mark that lies past the end.
std::optional<bool> OrderMark(const QByteArray& exif, qsizetype at) {
    const QByteArray mark = exif.mid(at, 2);
    if (mark == "II") return false;
    if (mark == "MM") return true;
    return std::nullopt;
}

std::optional<NoteHeader> HeaderOf(const QByteArray& exif, qsizetype note) {
    const QByteArray start = exif.mid(note, 16);
    const auto starts = [&start](const char* text, qsizetype size) {
        return start.startsWith(QByteArray(text, size));
    };
    // A ten-byte prefix, then a TIFF header whose first-directory offset, four bytes into it,
    // locates the directory; e.g. an offset of 8 with the header at note+10 puts the directory at
    // note+18.
    if (starts("Nikon\0\x02", 7)) {
        // A TIFF header of its own, from which its offsets count.
        const qsizetype tiff = note + 10;
        const std::optional<bool> order = TiffBigEndianAt(exif, tiff);
        if (!order) return std::nullopt;
        QByteArray copy = exif;
        const std::optional<uint32_t> first = TiffBytes(copy, *order).Read(tiff + 4, 4);
        if (!first) return std::nullopt;
        return NoteHeader{tiff + qsizetype(*first), order, tiff};
    }
    // The order mark follows the name, the directory follows two bytes later, and offsets count
    // from the note's start.
    if (starts("OLYMPUS\0", 8)) return NoteHeader{note + 12, OrderMark(exif, note + 8), note};
    if (starts("OM SYSTEM\0\0\0", 12)) {
        return NoteHeader{note + 16, OrderMark(exif, note + 12), note};
    }
    if (starts("Apple iOS\0", 10)) return NoteHeader{note + 14, true, note};
    // A little-endian offset at note+8 locates the directory; it and the directory's offsets count
    // from the note.
    if (starts("FUJIFILM", 8)) {
        QByteArray copy = exif;
        const std::optional<uint32_t> first = TiffBytes(copy, false).Read(note + 8, 4);
        if (!first) return std::nullopt;
        return NoteHeader{note + qsizetype(*first), false, note};
    }
    // The directory lies six bytes in, and offsets count from the start of the block.
    if (starts("AOC\0", 4)) return NoteHeader{note + 6, OrderMark(exif, note + 4), 0};
    if (starts("QVC\0", 4)) return NoteHeader{note + 6, true, 0};
    // No order mark here: the EXIF block's own byte order is used.
    if (starts("SONY", 4) || starts("Panasonic\0", 10)) return NoteHeader{note + 12, {}, 0};
    // Six-byte names with two more bytes before the directory.
    for (const char* name :
         {"Nikon\0", "OLYMP\0", "EPSON\0", "MINOL\0", "CAMER\0", "SANYO\0", "SEIKO\0", "LEICA\0"}) {
        if (starts(name, 6)) return NoteHeader{note + 8, {}, 0};
    }
    // Any other note is taken as a bare directory at its start, with offsets from the start of the
    // block.
    return NoteHeader{note, {}, 0};
}

// Walks directories and their sub-directories, collecting the numbers and
// data entries of each.
class DirectoryWalk {
  public:
    DirectoryWalk(const QByteArray& exif, qsizetype note, MakerNoteDirectories& found)
        : exif_(exif), note_(note), found_(found) {}

    // Records one group for the directory at `at`, then recurses into each place its LONG values
    // or data entries point to, with the same byte order and base. It stops past kDeepest, at
    // kMostDirectories groups, on a count of 0 or above kMostEntries, or on a place already
    // visited, so a directory pointing back at itself or a parent ends the recursion.
    void Walk(qsizetype at, bool bigEndian, qsizetype base, int depth) {
        if (depth > kDeepest || found_.Groups.size() >= kMostDirectories) return;
        if (!visited_.insert(at).second) return;
        const TiffBytes tiff(exif_, bigEndian);
        const std::optional<uint32_t> count = tiff.Read(at, 2);
        if (!count || *count == 0 || *count > kMostEntries) return;
        // The whole entry table must lie inside the block, so every field read below does too;
        // e.g. 5 entries at 100 need 100 + 2 + 60 = 162 bytes.
        if (at + 2 + qsizetype(*count) * kEntrySize > exif_.size()) return;
        MakerNoteGroup group;
        // Candidate bases without duplicates: the one handed down, then 0, then the note's start;
        // with base 0 the list is {0, note}.
        group.Bases = {base};
        for (qsizetype candidate : {qsizetype{0}, note_}) {
            if (std::find(group.Bases.begin(), group.Bases.end(), candidate) == group.Bases.end())
                group.Bases.push_back(candidate);
        }
        std::vector<qsizetype> below;
        for (uint32_t i = 0; i < *count; ++i) {
            const qsizetype entry = at + 2 + qsizetype(i) * kEntrySize;
            const uint32_t type = *tiff.Read(entry + 2, 2);
            const uint32_t values = *tiff.Read(entry + 4, 4);
            const int size = TypeSize(type);
            if (size == 0) continue;
            const qsizetype field = entry + 8;
            // A single SHORT or LONG value held in the entry itself; type 11 (FLOAT) is also four
            // bytes wide but is left out.
            if (values == 1 && (size == 2 || size == 4) && type != 11) {
                const uint32_t value = *tiff.Read(field, size);
                group.Numbers.push_back({field, size, bigEndian, value});
                // A LONG may also be the offset of a sub-directory, relative to the current base.
                if (size == 4) below.push_back(base + qsizetype(value));
            } else if (size == 1 && values > 4) {
                // One-byte types with more than four values lie elsewhere, at the base plus the
                // four-byte offset in the field.
                const qsizetype dataAt = base + qsizetype(*tiff.Read(field, 4));
                found_.Data.push_back({entry + 4, field, bigEndian, dataAt, qsizetype(values)});
                below.push_back(dataAt);
            }
        }
        found_.Groups.push_back(std::move(group));
        // A LONG may point to a sub-directory, and some makers store one as
        // the data of an UNDEFINED entry; what is no directory is passed over.
        for (qsizetype sub : below) Walk(sub, bigEndian, base, depth + 1);
    }

  private:
    QByteArray exif_;
    qsizetype note_;
    MakerNoteDirectories& found_;
    std::set<qsizetype> visited_;
};

// The maker note's place and size, from the Exif directory of the first one.
std::optional<std::pair<qsizetype, qsizetype>> MakerNotePlace(const QByteArray& exif,
                                                              bool bigEndian) {
    QByteArray copy = exif;
    const TiffBytes tiff(copy, bigEndian);
    // The offset of the first directory, four bytes into the TIFF header.
    const std::optional<uint32_t> first = tiff.Read(4, 4);
    if (!first) return std::nullopt;
    const std::optional<qsizetype> link = TiffEntry(tiff, *first, kExifDirectoryTag);
    if (!link) return std::nullopt;
    // The link entry's value, eight bytes into the entry, is the Exif directory's offset.
    const std::optional<uint32_t> exifDirectory = tiff.Read(*link + 8, 4);
    if (!exifDirectory) return std::nullopt;
    const std::optional<qsizetype> entry = TiffEntry(tiff, *exifDirectory, kMakerNoteTag);
    if (!entry) return std::nullopt;
    const std::optional<uint32_t> size = tiff.Read(*entry + 4, 4);
    const std::optional<uint32_t> at = tiff.Read(*entry + 8, 4);
    // A note of four bytes or less counts as none; comparing against the block size minus the note
    // size ensures that the whole note lies within the block.
    if (!size || !at || *size <= 4 || qsizetype(*at) > exif.size() - qsizetype(*size))
        return std::nullopt;
    return std::make_pair(qsizetype(*at), qsizetype(*size));
}

}  // namespace

MakerNoteDirectories MakerNoteDirectoriesOf(const QByteArray& exif) {
    MakerNoteDirectories found;
    // The block must open with a TIFF byte-order header; its order is the note's default.
    const std::optional<bool> bigEndian = TiffBigEndianAt(exif, 0);
    if (!bigEndian) return found;
    const auto place = MakerNotePlace(exif, *bigEndian);
    if (!place) return found;
    const qsizetype note = place->first;
    if (exif.mid(note, 4) == "STMN") {
        // Samsung's binary note: the preview's offset and length at bytes 8 and 12.
        QByteArray copy = exif;
        const TiffBytes tiff(copy, *bigEndian);
        // A single group with base 0, which may reach up to kLongestSegment bytes before the
        // block; a field that cannot be read is left out.
        MakerNoteGroup group{{}, {0}, kLongestSegment};
        for (qsizetype field : {note + 8, note + 12}) {
            if (const std::optional<uint32_t> value = tiff.Read(field, 4))
                group.Numbers.push_back({field, 4, *bigEndian, *value});
        }
        found.Groups.push_back(group);
        return found;
    }
    const std::optional<NoteHeader> header = HeaderOf(exif, note);
    if (!header) return found;
    // A byte order named by the header takes precedence over the block's.
    DirectoryWalk(exif, note, found)
        .Walk(header->DirectoryAt, header->BigEndian.value_or(*bigEndian), header->Base, 0);
    return found;
}

}  // namespace marquetta
