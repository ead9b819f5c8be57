/*
 * Writes a rights record into a result's prepared EXIF, XMP and IPTC blocks, and can drop location
 * fields from them. ApplyMetadataRights builds one MetadataEdit per block, with texts to set and
 * keys to drop, and runs it through that block's edit function. Each edited block replaces the
 * stored one. The first block that cannot be edited stops the run with a Failure that names it.
 * Changed IPTC records are also written back into the Photoshop resources block.
 */
#include "core/image/result_rights.h"

#include <QCoreApplication>
#include <optional>

#include "core/errors.h"
#include "core/image/photoshop_resources.h"
#include "core/metadata/exiv2_door.h"

namespace marquetta {

namespace {

// The longest values IPTC allows, in bytes.
constexpr qsizetype kIptcBylineBytes = 32;
constexpr qsizetype kIptcCopyrightBytes = 128;

// Keys handed to each block's edit as its Dropped list when RemoveLocation is set.
const std::vector<const char*> kExifLocation = {"Exif.GPSInfo.", "Exif.Image.GPSTag"};
const std::vector<const char*> kXmpLocation = {"Xmp.exif.GPS",
                                               "Xmp.photoshop.City",
                                               "Xmp.photoshop.State",
                                               "Xmp.photoshop.Country",
                                               "Xmp.iptc.Location",
                                               "Xmp.iptc.CountryCode",
                                               "Xmp.iptcExt.LocationCreated",
                                               "Xmp.iptcExt.LocationShown"};
const std::vector<const char*> kIptcLocation = {
    "Iptc.Application2.LocationCode",  "Iptc.Application2.LocationName",
    "Iptc.Application2.City",          "Iptc.Application2.SubLocation",
    "Iptc.Application2.ProvinceState", "Iptc.Application2.CountryCode",
    "Iptc.Application2.CountryName"};

// The longest start of `text` whose UTF-8 takes at most `bytes` bytes.
QString CutToBytes(const QString& text, qsizetype bytes) {
    // Measures one code point at a time, so a surrogate pair is never split. The walk stops at the
    // first code point that would overflow. For example, "aéb" with 3 bytes keeps "aé": 'a' takes
    // 1 byte, 'é' takes 2, and 'b' would make 4.
    qsizetype length = 0;
    qsizetype used = 0;
    while (length < text.size()) {
        // A high surrogate at the very end has no partner and is measured alone.
        const bool pair = text[length].isHighSurrogate() && length + 1 < text.size();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = text.mid(length, units).toUtf8().size();
        if (used + size > bytes) break;
        used += size;
        length += units;
    }
    return text.left(length);
}

void AddText(MetadataEdit& edit, const char* key, const QString& value) {
    if (!value.isEmpty()) edit.Texts.emplace_back(key, value);
}

MetadataEdit XmpRights(const MetadataRights& rights) {
    MetadataEdit edit;
    AddText(edit, "Xmp.dc.creator", rights.Creator);
    AddText(edit, "Xmp.dc.rights", rights.Copyright);
    if (!rights.Copyright.isEmpty()) AddText(edit, "Xmp.xmpRights.Marked", QStringLiteral("True"));
    AddText(edit, "Xmp.xmpRights.UsageTerms", rights.UsageTerms);
    AddText(edit, "Xmp.xmpRights.WebStatement", rights.WebStatement);
    return edit;
}

Failure NotWritten(const char* kind) {
    return {QCoreApplication::translate("marquetta::Rights", "The rights cannot be written as %1.")
                .arg(QLatin1String(kind)),
            QString()};
}

}  // namespace

std::optional<Failure> ApplyMetadataRights(ResultMetadata& result, const MetadataRights& rights) {
    const std::vector<const char*> none;
    // The edit runs even when there is nothing to set or drop, so a block that cannot be edited
    // still fails here.
    MetadataEdit exif{{}, rights.RemoveLocation ? kExifLocation : none};
    AddText(exif, "Exif.Image.Artist", rights.Creator);
    AddText(exif, "Exif.Image.Copyright", rights.Copyright);
    const std::optional<QByteArray> exifBlock = ExifEdited(result.Exif, exif);
    if (!exifBlock) return NotWritten("EXIF");
    result.Exif = *exifBlock;

    MetadataEdit xmp = XmpRights(rights);
    // The stamp-only packet gets the rights texts but never the location keys, which are added
    // only after this step.
    if (!xmp.Texts.empty()) {
        const std::optional<QByteArray> stampOnly = XmpEdited(result.StampOnlyXmp, xmp);
        if (!stampOnly) return NotWritten("XMP");
        result.StampOnlyXmp = *stampOnly;
    }
    if (rights.RemoveLocation) xmp.Dropped = kXmpLocation;
    const std::optional<QByteArray> xmpBlock = XmpEdited(result.Xmp, xmp);
    if (!xmpBlock) return NotWritten("XMP");
    result.Xmp = *xmpBlock;
    // An extension that dropping location would change is cleared with its GUID rather than
    // rewritten. A failed edit yields nullopt, which also compares unequal, so it is cleared too.
    if (rights.RemoveLocation && !result.ExtendedXmp.isEmpty() &&
        XmpEdited(result.ExtendedXmp, {{}, kXmpLocation}) != result.ExtendedXmp) {
        result.ExtendedXmp.clear();
        result.ExtendedXmpGuid.clear();
    }

    MetadataEdit iptc{{}, rights.RemoveLocation ? kIptcLocation : none};
    AddText(iptc, "Iptc.Application2.Byline", CutToBytes(rights.Creator, kIptcBylineBytes));
    AddText(iptc, "Iptc.Application2.Copyright", CutToBytes(rights.Copyright, kIptcCopyrightBytes));
    const std::optional<QByteArray> records = IptcEdited(result.Iptc, iptc);
    if (!records) return NotWritten("IPTC");
    // The Photoshop block is rebuilt only when the IPTC records really changed, so an untouched
    // block keeps every byte.
    if (*records != result.Iptc) {
        result.Iptc = *records;
        result.PhotoshopResources = PhotoshopResourcesWithIptc(result.PhotoshopResources, *records);
    }
    return std::nullopt;
}

}  // namespace marquetta
