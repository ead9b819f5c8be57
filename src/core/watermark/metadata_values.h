#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace marquetta {

// The metadata keys a {exif:TAG} reads, in the order they are tried: the
// first that the file holds gives the value. Empty when exiv2 knows no such
// tag, which makes the variable unknown.
struct MetadataKeys {
    std::vector<std::string> Exif;
    std::vector<std::string> Xmp;
};

// A full key ("Exif.Image.Model", "Xmp.dc.title") is taken as it is; a bare
// tag name is looked for in the picture's EXIF groups, and the three names
// users ask for most also in the XMP that many programs write instead.
MetadataKeys KeysFor(const QString& tag);

// The first value the keys find in an EXIF block (TIFF structure) or an XMP
// packet, as exiv2 prints it, without terminating NULs and surrounding
// blanks; empty when none has one or the block cannot be read. Only the
// first bytes of a value are printed, enough for `maxLength` characters: a
// maker note of many kilobytes costs no more than a short value.
QString ExifValue(const QByteArray& block, const std::vector<std::string>& keys,
                  qsizetype maxLength);
QString XmpValue(const QByteArray& packet, const std::vector<std::string>& keys,
                 qsizetype maxLength);

}  // namespace marquetta
