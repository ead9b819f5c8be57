/*
 * Maps a tag as written in {exif:TAG} to the full metadata keys that exist for it.
 */
#include "core/watermark/metadata_values.h"

#include "core/metadata/exiv2_door.h"

namespace marquetta {

MetadataKeys KeysFor(const QString& tag) {
    MetadataKeys keys;
    const std::string name = tag.toStdString();
    if (tag.startsWith(QLatin1String("Exif."))) {
        if (IsExifKey(name)) keys.Exif.push_back(name);
        return keys;
    }
    if (tag.startsWith(QLatin1String("Xmp."))) {
        if (IsXmpKey(name)) keys.Xmp.push_back(name);
        return keys;
    }
    if (tag.isEmpty() || tag.contains(QLatin1Char('.'))) return keys;
    // A bare tag gives one key for each of these groups in which IsExifKey accepts it, in this
    // order.
    for (const char* group : {"Exif.Photo.", "Exif.Image.", "Exif.GPSInfo.", "Exif.Iop."}) {
        const std::string key = group + name;
        if (IsExifKey(key)) keys.Exif.push_back(key);
    }
    // XMP fallbacks are added only for a tag that already named EXIF keys.
    if (keys.Exif.empty()) return keys;
    if (tag == QLatin1String("Artist")) keys.Xmp.emplace_back("Xmp.dc.creator");
    if (tag == QLatin1String("Copyright")) keys.Xmp.emplace_back("Xmp.dc.rights");
    if (tag == QLatin1String("DateTimeOriginal"))
        keys.Xmp.emplace_back("Xmp.exif.DateTimeOriginal");
    return keys;
}

}  // namespace marquetta
