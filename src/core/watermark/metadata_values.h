#pragma once

#include <QString>
#include <string>
#include <vector>

namespace marquetta {

// The metadata keys a {exif:TAG} reads (through ExifValue and XmpValue of
// core/metadata/exiv2_door.h), in the order they are tried: the first that
// the file holds gives the value. Empty when exiv2 knows no such tag, which
// makes the variable unknown.
struct MetadataKeys {
    std::vector<std::string> Exif;
    std::vector<std::string> Xmp;
};

// A full key ("Exif.Image.Model", "Xmp.dc.title") is taken as it is; a bare
// tag name is looked for in the picture's EXIF groups, and the three names
// users ask for most also in the XMP that many programs write instead.
MetadataKeys KeysFor(const QString& tag);

}  // namespace marquetta
