#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace marquetta {

// One number of a maker note that may locate a preview: a directory entry's
// single SHORT or LONG value, or a field of a binary note.
struct MakerNoteNumber {
    qsizetype Place = 0;  // where its bytes lie in the EXIF block
    int Size = 4;
    bool BigEndian = false;
    uint32_t Value = 0;
};

// An entry that holds its data itself (UNDEFINED or BYTE, more than four
// bytes), as a thumbnail stored in the note is held.
struct MakerNoteData {
    qsizetype CountPlace = 0;  // the entry's count, four bytes
    qsizetype ValuePlace = 0;  // the entry's offset, four bytes
    bool BigEndian = false;
    qsizetype DataAt = 0;  // where the data lies in the block
    qsizetype DataSize = 0;
};

// The numbers of one directory of a maker note (or of a binary note), and the
// places in the block an offset among them may count from: makers differ and
// some are not consistent, so each candidate is tried.
struct MakerNoteGroup {
    std::vector<MakerNoteNumber> Numbers;
    std::vector<qsizetype> Bases;
    // How far before the block's start an offset may count from: Samsung's
    // binary note counts from the start of the file, which lies up to a
    // segment's length before the block.
    qsizetype BeforeBlock = 0;
};

struct MakerNoteDirectories {
    std::vector<MakerNoteGroup> Groups;
    std::vector<MakerNoteData> Data;
};

// The directories of the maker note of a TIFF-structured EXIF block (tag
// 0x927C of the Exif directory), followed from the header each maker writes
// (Nikon, Olympus, Pentax, Sony, Panasonic, Casio, Fujifilm, Apple, Samsung's
// binary note, or a bare directory as Canon and others write), with their
// sub-directories. Empty when the block has no maker note or its structure
// cannot be followed.
MakerNoteDirectories MakerNoteDirectoriesOf(const QByteArray& exif);

}  // namespace marquetta
