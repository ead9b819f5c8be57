/*
 * Tells libjpeg which APP markers to keep while reading a header, then pulls EXIF, XMP, extended
 * XMP, Ducky, Photoshop resources and the ICC profile out of the kept markers. It also turns a
 * ResultMetadata back into the marker payloads to be written. KeepJpegMetadataMarkers must run
 * before jpeg_read_header for ReadJpegMetadata to find any marker; with None, only the colour
 * model is filled in.
 */
#include "core/image/jpeg_metadata_markers.h"

#include <cstdlib>

#include "core/image/extended_xmp.h"
#include "core/image/photoshop_resources.h"
#include "core/image/result_metadata.h"

namespace marquetta {

namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
constexpr int kApp12 = JPEG_APP0 + 12;
constexpr int kApp13 = JPEG_APP0 + 13;
// A marker's length field counts itself: 65535 - 2 bytes of payload at most.
constexpr qsizetype kMaxMarkerPayload = 65533;

const QByteArray kExifHeader("Exif\0\0", 6);
const QByteArray kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kDuckyHeader("Ducky");

QByteArray Payload(const jpeg_marker_struct* marker) {
    return QByteArray(reinterpret_cast<const char*>(marker->data),
                      static_cast<qsizetype>(marker->data_length));
}

SourceColourModel ColourModelOf(J_COLOR_SPACE space) {
    switch (space) {
        case JCS_GRAYSCALE:
            return SourceColourModel::Gray;
        case JCS_CMYK:
        case JCS_YCCK:
            return SourceColourModel::Cmyk;
        default:
            return SourceColourModel::Rgb;
    }
}

}  // namespace

void KeepJpegMetadataMarkers(j_decompress_ptr cinfo, JpegMetadataMarkers markers) {
    if (markers == JpegMetadataMarkers::None) return;
    // Orientation keeps APP1 alone, where EXIF sits. Any other value except None also keeps APP2,
    // APP12 and APP13. 0xFFFF keeps a marker's payload whole.
    jpeg_save_markers(cinfo, kApp1, 0xFFFF);
    if (markers == JpegMetadataMarkers::Orientation) return;
    jpeg_save_markers(cinfo, kApp2, 0xFFFF);
    jpeg_save_markers(cinfo, kApp12, 0xFFFF);
    jpeg_save_markers(cinfo, kApp13, 0xFFFF);
}

PictureMetadata ReadJpegMetadata(j_decompress_ptr cinfo) {
    PictureMetadata metadata;
    metadata.ColourModel = ColourModelOf(cinfo->jpeg_color_space);
    QByteArray photoshop;
    bool sawApp2 = false;
    for (const jpeg_marker_struct* m = cinfo->marker_list; m != nullptr; m = m->next) {
        const QByteArray payload = Payload(m);
        // Only the first EXIF block and the first main XMP packet are taken; every extended XMP
        // chunk is collected, in marker order.
        if (m->marker == kApp1 && metadata.Exif.isEmpty() && payload.startsWith(kExifHeader)) {
            metadata.Exif = payload.mid(kExifHeader.size());
        } else if (m->marker == kApp1 && metadata.Xmp.isEmpty() && payload.startsWith(kXmpHeader)) {
            metadata.Xmp = payload.mid(kXmpHeader.size());
        } else if (m->marker == kApp1 && payload.startsWith(kExtendedXmpHeader)) {
            metadata.ExtendedXmpChunks << payload.mid(kExtendedXmpHeader.size());
        } else if (m->marker == kApp12 && metadata.Ducky.isEmpty() &&
                   payload.startsWith(kDuckyHeader)) {
            metadata.Ducky = payload;
        } else if (m->marker == kApp13) {
            // The resource blocks of all APP13 markers are joined, so resources written over
            // several markers read as one block; a payload that is not Photoshop's adds nothing.
            photoshop += PhotoshopResourcesOf(payload);
        } else if (m->marker == kApp2) {
            // APP2 is only noted here; jpeg_read_icc_profile joins the profile's chunks from
            // libjpeg's own saved marker list.
            sawApp2 = true;
        }
    }
    metadata.Iptc = IptcRecordsOf(photoshop);
    metadata.PhotoshopResources = photoshop;
    if (sawApp2) {
        JOCTET* profile = nullptr;
        unsigned int length = 0;
        // libjpeg warns of a broken profile as it warns of corrupt picture
        // data; its warning is taken back here so the picture is not counted
        // as damaged for it.
        const long warningsBefore = cinfo->err->num_warnings;
        if (jpeg_read_icc_profile(cinfo, &profile, &length) && profile != nullptr) {
            metadata.IccProfile =
                QByteArray(reinterpret_cast<const char*>(profile), static_cast<qsizetype>(length));
        }
        // The profile buffer comes from malloc in libjpeg, so it is freed with free, which accepts
        // null.
        std::free(profile);
        if (cinfo->err->num_warnings != warningsBefore) {
            cinfo->err->num_warnings = warningsBefore;
            metadata.IccProfile.clear();
            metadata.IccProfileDropped = true;
        }
    }
    return metadata;
}

std::vector<JpegMarker> JpegMetadataMarkersFor(const ResultMetadata& metadata) {
    std::vector<JpegMarker> markers;
    const auto add = [&](int code, const QByteArray& header, const QByteArray& block) {
        // A block too large for one marker is dropped, not split. With the 6-byte Exif header,
        // EXIF of more than 65527 bytes is left out.
        if (block.isEmpty() || header.size() + block.size() > kMaxMarkerPayload) return;
        markers.push_back({code, header + block});
    };
    add(kApp1, kExifHeader, metadata.Exif);
    // The whole packet fits up to 65533 - 29 = 65504 bytes; above that, StampOnlyXmp is written in
    // its place.
    const bool wholePacket = kXmpHeader.size() + metadata.Xmp.size() <= kMaxMarkerPayload;
    // The record must not be lost with a source packet that is too large.
    const QByteArray& packet = wholePacket ? metadata.Xmp : metadata.StampOnlyXmp;
    add(kApp1, kXmpHeader, packet);
    // An extension goes only with the packet that names it.
    if (!metadata.ExtendedXmp.isEmpty() && !packet.isEmpty() &&
        ExtendedXmpGuidNamedBy(packet) == metadata.ExtendedXmpGuid) {
        for (const QByteArray& segment :
             ExtendedXmpSegments(metadata.ExtendedXmp, metadata.ExtendedXmpGuid))
            add(kApp1, QByteArray(), segment);
    }
    add(kApp12, QByteArray(), metadata.Ducky);
    // The full resource block is written in preference to bare IPTC; PhotoshopSegments cuts it
    // into APP13 payloads, and add drops any that is still too large.
    if (!metadata.PhotoshopResources.isEmpty()) {
        for (const QByteArray& segment : PhotoshopSegments(metadata.PhotoshopResources))
            add(kApp13, QByteArray(), segment);
    } else if (!metadata.Iptc.isEmpty()) {
        // Without a resource block, the IPTC records alone are wrapped as a one-resource Photoshop
        // payload.
        add(kApp13, QByteArray(), PhotoshopIptcSegment(metadata.Iptc));
    }
    return markers;
}

}  // namespace marquetta
