#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QByteArray>
#include <vector>

#include "core/image/picture_metadata.h"

namespace marquetta {

struct ResultMetadata;

// Which application markers a decode keeps for its metadata.
enum class JpegMetadataMarkers {
    None,
    Orientation,  // the EXIF block only, enough to turn the picture upright
    All,          // EXIF, XMP and its extension, ICC profile, Ducky and Photoshop (IPTC)
};

// Asks libjpeg to keep the markers; call before jpeg_read_header.
void KeepJpegMetadataMarkers(j_decompress_ptr cinfo, JpegMetadataMarkers markers);

// The metadata of the kept markers; call after jpeg_read_header. Never makes
// libjpeg jump out: a malformed block is left out.
PictureMetadata ReadJpegMetadata(j_decompress_ptr cinfo);

// One application marker ready for jpeg_write_marker.
struct JpegMarker {
    int Code = 0;
    QByteArray Data;
};

// The EXIF, XMP (and its extension), Ducky and Photoshop (IPTC) markers of a
// result, in that order. A block that cannot fit one marker is left out; an XMP packet too large
// for one keeps at least our record. The ICC profile is written apart with jpeg_write_icc_profile,
// which splits it over several markers.
std::vector<JpegMarker> JpegMetadataMarkersFor(const ResultMetadata& metadata);

}  // namespace marquetta
