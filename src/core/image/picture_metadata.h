#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QImage>
#include <QString>
#include <optional>

#include "core/image/metadata_rights.h"

namespace marquetta {

// Our own XMP record that marks a result as stamped: the program's version
// and the hash of the style that was drawn (see stamp_record.h).
struct StampRecord {
    QString Version;
    QString StyleHash;

    bool operator==(const StampRecord&) const = default;
};

// How the source file stored its colours. A profile describes the stored
// colours, so a CMYK or grayscale source's profile never fits an RGB result.
enum class SourceColourModel { Rgb, Gray, Cmyk };

// What a picture file said about its picture, as read from the file. Each
// block is empty when the file had none.
struct PictureMetadata {
    QByteArray Exif;  // the TIFF-structured EXIF block ("II*\0..." or "MM\0*...")
    QByteArray Xmp;   // the XMP packet
    // The chunks of an extension the packet may name (JPEG's extended XMP),
    // each a segment's payload after its namespace, as read.
    QByteArrayList ExtendedXmpChunks;
    QByteArray Iptc;  // the IPTC-NAA records (the data of Photoshop resource 0x0404)
    // Photoshop's whole resource block (JPEG's APP13), the IPTC resource among them.
    QByteArray PhotoshopResources;
    // The payload of Photoshop's "Ducky" segment (JPEG's APP12): the quality,
    // comment and copyright of an image saved for the web.
    QByteArray Ducky;
    QByteArray IccProfile;  // the whole ICC profile
    SourceColourModel ColourModel = SourceColourModel::Rgb;
    // The record a result is to be marked with. The decoders never set it:
    // a source's own record stays inside its XMP packet.
    std::optional<StampRecord> Stamp;
    // The rights a result is to carry, filled in for its file, and whether
    // it leaves out the location. The decoders never set them.
    std::optional<MetadataRights> Rights;
    // The file held an ICC profile that could not be put together (chunks
    // missing or numbered wrongly). It is left out (see MetadataLeftOut): a
    // broken profile is no damage to the picture, which decodes as it is.
    bool IccProfileDropped = false;

    // True when there is nothing to carry; the writers then write exactly
    // what they write without metadata.
    bool IsEmpty() const {
        return Exif.isEmpty() && Xmp.isEmpty() && ExtendedXmpChunks.isEmpty() && Iptc.isEmpty() &&
               PhotoshopResources.isEmpty() && Ducky.isEmpty() && IccProfile.isEmpty() && !Stamp &&
               !Rights;
    }
};

// A picture as loaded: upright pixels, the file's metadata, and whether the
// decode had to make up for damaged data.
struct DecodedPicture {
    QImage Pixels;
    PictureMetadata Metadata;
    // Empty when the decode was clean; else the decoder's first complaint,
    // such as "Premature end of JPEG file". The pixels then hold a best
    // effort (a JPEG cut short is padded with grey).
    QString Damage;
    // A JPEG source's file as it was read for this decode, so that the
    // DCT-domain stamp works from the same bytes instead of reading the file
    // again; empty for the other formats.
    QByteArray JpegBytes;
};

// Whether results carry their source's metadata or none at all.
enum class MetadataChoice { Keep, Strip };

// The metadata a result is written with under `choice`. A stripped result
// still carries `stamp` and the texts of `rights`: the record and the rights
// are ours, not the source's. Rights that write nothing, and a location
// removed from a result that keeps nothing, are left out.
inline PictureMetadata MetadataForResult(
    const PictureMetadata& source, MetadataChoice choice,
    const std::optional<StampRecord>& stamp = std::nullopt,
    const std::optional<MetadataRights>& rights = std::nullopt) {
    PictureMetadata result = choice == MetadataChoice::Keep ? source : PictureMetadata{};
    result.Stamp = stamp;
    if (rights &&
        (rights->WritesRights() || (rights->RemoveLocation && choice == MetadataChoice::Keep))) {
        result.Rights = rights;
    }
    return result;
}

}  // namespace marquetta
