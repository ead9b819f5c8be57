#include "core/image/exif_embedded_pictures.h"

#include <optional>

#include "core/image/embedded_jpeg_streams.h"
#include "core/image/maker_note_directories.h"
#include "core/image/tiff_bytes.h"

namespace marquetta {

namespace {

bool CountsFrom(const MakerNoteNumber& number, const MakerNoteGroup& group, qsizetype at) {
    for (qsizetype base : group.Bases) {
        const qsizetype past = base + qsizetype(number.Value) - at;
        if (past >= 0 && past <= group.BeforeBlock) return true;
    }
    return false;
}

// The number of `group` that gives the length of the picture at `picture`,
// where another of its numbers points to it: the smallest that covers it (a
// camera may count padding, or more than the block kept).
const MakerNoteNumber* LengthOf(const MakerNoteGroup& group, const EmbeddedJpeg& picture) {
    const MakerNoteNumber* start = nullptr;
    for (const MakerNoteNumber& number : group.Numbers) {
        if (CountsFrom(number, group, picture.At)) start = &number;
    }
    if (start == nullptr) return nullptr;
    const MakerNoteNumber* length = nullptr;
    for (const MakerNoteNumber& number : group.Numbers) {
        if (&number == start || qsizetype(number.Value) < picture.Size) continue;
        if (length == nullptr || number.Value < length->Value) length = &number;
    }
    return length;
}

}  // namespace

void ClearEmbeddedPictures(QByteArray& exif) {
    const std::vector<EmbeddedJpeg> pictures = EmbeddedJpegStreams(exif);
    if (pictures.empty()) return;
    const MakerNoteDirectories note = MakerNoteDirectoriesOf(exif);
    for (const EmbeddedJpeg& picture : pictures) {
        for (const MakerNoteGroup& group : note.Groups) {
            if (const MakerNoteNumber* length = LengthOf(group, picture))
                TiffBytes(exif, length->BigEndian).Write(length->Place, length->Size, 0);
        }
        for (const MakerNoteData& data : note.Data) {
            if (picture.At != data.DataAt) continue;
            TiffBytes entry(exif, data.BigEndian);
            entry.Write(data.CountPlace, 4, 0);
            entry.Write(data.ValuePlace, 4, 0);
        }
        TiffBytes(exif, false).WriteZeroes(picture.At, picture.Size);
    }
}

}  // namespace marquetta
