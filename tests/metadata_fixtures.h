#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <exiv2/exiv2.hpp>
#include <string>

#include "core/metadata/exiv2_door.h"
#include "jpeg_fixtures.h"

// Pictures with metadata, made in the tests: JPEG bytes with application
// segments inserted, and the metadata blocks themselves built with exiv2 or by
// hand, so that no fixture comes from the code under test.
namespace metadatafixtures {

constexpr int kApp1 = 0xE1;
constexpr int kApp2 = 0xE2;
constexpr int kApp13 = 0xED;

struct Segment {
    int marker;
    QByteArray payload;
};

// `jpeg` (as libjpeg writes it: SOI, then a JFIF APP0) with the segments
// inserted after the APP0, in order.
inline QByteArray WithSegments(const QByteArray& jpeg, const QList<Segment>& segments) {
    const int app0Length = (static_cast<uchar>(jpeg[4]) << 8) | static_cast<uchar>(jpeg[5]);
    const qsizetype at = 4 + app0Length;
    QByteArray inserted;
    for (const Segment& segment : segments) {
        const qsizetype length = segment.payload.size() + 2;
        inserted += char(0xFF);
        inserted += char(segment.marker);
        inserted += char(length >> 8);
        inserted += char(length & 0xFF);
        inserted += segment.payload;
    }
    return jpeg.left(at) + inserted + jpeg.mid(at);
}

// A small JPEG to serve as an EXIF thumbnail.
inline QByteArray ThumbnailJpeg() {
    QImage thumbnail(16, 12, QImage::Format_RGB32);
    thumbnail.fill(qRgb(250, 10, 10));
    return testutils::libjpegBytes(thumbnail);
}

struct ExifContent {
    int orientation = 0;  // 0: no Orientation tag
    bool thumbnail = false;
    QSize pixelDimensions;  // invalid: no PixelX/YDimension tags
    const char* make = "Marquetta Test Camera";
};

// A TIFF-structured EXIF block, little-endian.
inline QByteArray ExifBlock(const ExifContent& content) {
    marquetta::PrepareExiv2();
    Exiv2::ExifData data;
    data["Exif.Image.Make"] = std::string(content.make);
    if (content.orientation != 0)
        data["Exif.Image.Orientation"] = static_cast<uint16_t>(content.orientation);
    if (content.pixelDimensions.isValid()) {
        data["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(content.pixelDimensions.width());
        data["Exif.Photo.PixelYDimension"] =
            static_cast<uint32_t>(content.pixelDimensions.height());
    }
    if (content.thumbnail) {
        const QByteArray jpeg = ThumbnailJpeg();
        Exiv2::ExifThumb(data).setJpegThumbnail(
            reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), static_cast<long>(jpeg.size()));
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return QByteArray(reinterpret_cast<const char*>(blob.data()),
                      static_cast<qsizetype>(blob.size()));
}

inline Segment ExifSegment(const QByteArray& exif) {
    return {kApp1, QByteArray("Exif\0\0", 6) + exif};
}

inline QByteArray XmpPacket(int orientation) {
    return QByteArray(
               "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
               "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
               "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Orientation=\"") +
           QByteArray::number(orientation) +
           QByteArray(
               "\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dawn</rdf:li>"
               "</rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>"
               "<?xpacket end=\"w\"?>");
}

inline Segment XmpSegment(const QByteArray& packet) {
    return {kApp1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet};
}

// IPTC-NAA records with a caption and a keyword.
inline QByteArray IptcRecords() {
    Exiv2::IptcData data;
    data["Iptc.Application2.Caption"] = std::string("Boats in the harbour");
    data["Iptc.Application2.Keywords"] = std::string("harbour");
    const Exiv2::DataBuf buffer = Exiv2::IptcParser::encode(data);
    return QByteArray(reinterpret_cast<const char*>(buffer.pData_),
                      static_cast<qsizetype>(buffer.size_));
}

// One Photoshop resource: signature, id, an empty name, size, data.
inline QByteArray PhotoshopResource(int id, const QByteArray& data) {
    QByteArray resource("8BIM");
    resource += char(id >> 8);
    resource += char(id & 0xFF);
    resource += QByteArray(2, '\0');
    for (int shift = 24; shift >= 0; shift -= 8) resource += char((data.size() >> shift) & 0xFF);
    resource += data;
    if (data.size() % 2) resource += '\0';
    return resource;
}

// An APP13 segment as Photoshop writes it: a thumbnail resource (0x040C),
// then the IPTC records (0x0404).
inline Segment PhotoshopSegment(const QByteArray& iptc) {
    return {kApp13, QByteArray("Photoshop 3.0\0", 14) + PhotoshopResource(0x040C, ThumbnailJpeg()) +
                        PhotoshopResource(0x0404, iptc)};
}

// A made-up ICC profile of `size` bytes (at least 132) for the colour space
// `space` ("RGB ", "CMYK", "GRAY"): a header, no tags, and filler bytes that
// tell the copies apart.
inline QByteArray IccProfile(const QByteArray& space, int size) {
    QByteArray profile(size, '\0');
    for (int i = 132; i < size; ++i) profile[i] = char((i * 7) & 0xFF);
    for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i)
        profile[i] = char((size >> shift) & 0xFF);
    profile.replace(4, 4, "none");
    profile[8] = 4;  // version 4.3
    profile[9] = 0x30;
    profile.replace(12, 4, "mntr");
    profile.replace(16, 4, space);
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    return profile;
}

// Splits a profile over APP2 segments: "ICC_PROFILE\0", the segment's number
// from 1 and the count, then at most 65,519 bytes of the profile each.
inline QList<Segment> IccSegments(const QByteArray& profile) {
    constexpr qsizetype kChunk = 65519;
    const int count = static_cast<int>((profile.size() + kChunk - 1) / kChunk);
    QList<Segment> segments;
    for (int i = 0; i < count; ++i) {
        QByteArray payload("ICC_PROFILE\0", 12);
        payload += char(i + 1);
        payload += char(count);
        payload += profile.mid(i * kChunk, kChunk);
        segments << Segment{kApp2, payload};
    }
    return segments;
}

// What exiv2 reads from a picture file.
struct ReadBack {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
    QByteArray icc;
};

inline ReadBack ReadWithExiv2(const QString& path) {
    marquetta::PrepareExiv2();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    ReadBack back{image->exifData(), image->xmpData(), image->iptcData(), QByteArray()};
    if (image->iccProfileDefined()) {
        const Exiv2::DataBuf* icc = image->iccProfile();
        back.icc = QByteArray(reinterpret_cast<const char*>(icc->pData_),
                              static_cast<qsizetype>(icc->size_));
    }
    return back;
}

inline QString ExifString(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? QString() : QString::fromStdString(it->toString());
}

}  // namespace metadatafixtures
