#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marquetta {

// The core's one door to exiv2. exiv2 is not thread-safe: its XMP toolkit
// registers every namespace of a packet again on each encode, deleting it
// first, so a thread decoding or encoding at that moment finds the namespace
// gone and fails. The batch stamps files on several threads, so every exiv2
// call of the core is made here, under the lock its work needs, and exiv2's
// exceptions and error codes come out as plain values: an empty block, an
// empty text, or nothing. A shortage of memory passes through as
// std::bad_alloc, as it does everywhere in the core, except where a function
// says otherwise; the key checks and printed values take only exiv2's own
// errors. No exiv2 type crosses this header.

// Prepares exiv2 once per process: its XMP toolkit starts with a lock of its
// own, our record's namespace is registered under its prefix, and its log is
// silenced, because a block it cannot read is left out of a result rather
// than reported on the terminal. Every function below does this itself; code
// that uses exiv2 directly beside the door (the tests, judging results) calls
// it first.
void PrepareExiv2();

// --- EXIF, as a TIFF-structured block ---

// The integer value of the tag `key` ("Exif.Image.Orientation"); nothing when
// the block is empty or unreadable or has no such tag or no value in it.
// Never throws, not even for a shortage of memory: such a value is a hint
// that a picture is read without.
std::optional<long> ExifInteger(const QByteArray& exif, const char* key);

// The block for a result of `size` pixels written upright: Orientation 1, the
// pixel dimensions of `size` (in the type the block stored them in), and no
// embedded thumbnail, which would still show the unstamped picture. Written
// in place where the values keep their sizes and the thumbnail cut out by
// hand, so that the offsets inside maker notes stay valid; laid out again
// (maker notes too) only where that cannot be. Empty when exiv2 cannot read
// the block.
QByteArray ExifForUprightResult(const QByteArray& exif, QSize size);

// The EXIF of a TIFF file whose bytes are `tiff`, as a block a result can
// carry: the descriptive tags of its first directory (Make, Model, DateTime,
// Artist, Copyright, Orientation ...), its EXIF, GPS and interoperability
// directories and its maker note. Left out: the tags that say how the file
// stores its pixels (a result stores its own), its later pages, and the XMP
// packet, ICC profile and IPTC records, which travel on their own. Empty when
// exiv2 cannot read the file or finds nothing to carry.
QByteArray ExifOfTiffFile(const unsigned char* tiff, std::size_t size);

// --- XMP, as a UTF-8 packet ---

// True when exiv2 can parse the packet.
bool XmpParses(const QByteArray& xmp);

// The packet for a result of `size` pixels written upright: tiff:Orientation
// 1, the width and height in tiff: and exif:, and no picture (xmp:Thumbnails,
// an xmpGImg:image anywhere, Google's GImage:Data), where the packet names
// them. A packet that needs no change comes back as it was,
// byte for byte. Nothing when the packet cannot be parsed (the caller decides
// whether to carry it unread); empty when the changed packet cannot be
// written.
std::optional<QByteArray> XmpForUprightResult(const QByteArray& xmp, QSize size);

// `xmp` (a packet, or empty) with each text property of `properties` set to
// its value, replacing what it held; every other property is kept. A packet
// that cannot be parsed gives the properties alone. Nothing when the packet
// cannot be written.
std::optional<QByteArray> XmpWithTexts(const QByteArray& xmp,
                                       const std::vector<std::pair<const char*, QString>>& texts);

// The texts of the properties `keys` in the packet, in their order, empty for
// a property the packet lacks; nothing when the packet cannot be parsed.
std::optional<std::vector<QString>> XmpTexts(const QByteArray& xmp,
                                             const std::vector<const char*>& keys);

// --- Printed values, for the {exif:TAG} text variables ---

// True when exiv2 knows the full key ("Exif.Image.Model", "Xmp.dc.title").
bool IsExifKey(const std::string& key);
bool IsXmpKey(const std::string& key);

// The first value the keys find in an EXIF block (TIFF structure) or an XMP
// packet, as exiv2 prints it, without terminating NULs and surrounding
// blanks; empty when none has one or the block cannot be read. Only the
// first bytes of a value are printed, enough for `maxLength` characters: a
// maker note of many kilobytes costs no more than a short value. A text in
// several languages gives its default one.
QString ExifValue(const QByteArray& block, const std::vector<std::string>& keys,
                  qsizetype maxLength);
QString XmpValue(const QByteArray& packet, const std::vector<std::string>& keys,
                 qsizetype maxLength);

// --- Edits of our own: properties set and properties dropped ---

// What an edit does to a block: each text of `Texts` set under its key,
// replacing every value the key held (an XMP array or language alternative
// then holds the text alone), and every property whose key begins with one of
// `Dropped` taken out.
struct MetadataEdit {
    std::vector<std::pair<const char*, QString>> Texts;
    std::vector<const char*> Dropped;
};

// An EXIF block (TIFF structure, or empty for a new one) with `edit` made.
// Written in place where the values keep their sizes; otherwise laid out
// again, without its thumbnail. A block from which nothing is dropped and to
// which nothing is set comes back as it was. Nothing when exiv2 cannot read
// or write it.
std::optional<QByteArray> ExifEdited(const QByteArray& exif, const MetadataEdit& edit);

// An XMP packet (or empty) with `edit` made; a packet that cannot be parsed
// gives the texts alone. A packet the edit does not change comes back as it
// was. Nothing when the packet cannot be written.
std::optional<QByteArray> XmpEdited(const QByteArray& xmp, const MetadataEdit& edit);

// IPTC-NAA records (or empty) with `edit` made; a text that is not ASCII
// adds the record that declares UTF-8 where none declares a character set.
// Records the edit does not change come back as they were. Nothing when
// exiv2 cannot read or write them.
std::optional<QByteArray> IptcEdited(const QByteArray& iptc, const MetadataEdit& edit);

}  // namespace marquetta
