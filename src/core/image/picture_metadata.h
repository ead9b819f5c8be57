#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace marquetta {

// How the source file stored its colours. A profile describes the stored
// colours, so a CMYK or grayscale source's profile never fits an RGB result.
enum class SourceColourModel { Rgb, Gray, Cmyk };

// What a picture file said about its picture, as read from the file. Each
// block is empty when the file had none.
struct PictureMetadata {
    QByteArray Exif;        // the TIFF-structured EXIF block ("II*\0..." or "MM\0*...")
    QByteArray Xmp;         // the XMP packet
    QByteArray Iptc;        // the IPTC-NAA records (the data of Photoshop resource 0x0404)
    QByteArray IccProfile;  // the whole ICC profile
    SourceColourModel ColourModel = SourceColourModel::Rgb;

    // True when there is no block to carry; the writers then write exactly
    // what they write without metadata.
    bool IsEmpty() const {
        return Exif.isEmpty() && Xmp.isEmpty() && Iptc.isEmpty() && IccProfile.isEmpty();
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
};

// Whether results carry their source's metadata or none at all.
enum class MetadataChoice { Keep, Strip };

// The metadata a result is written with under `choice`.
inline PictureMetadata MetadataForResult(const PictureMetadata& source, MetadataChoice choice) {
    return choice == MetadataChoice::Keep ? source : PictureMetadata{};
}

}  // namespace marquetta
