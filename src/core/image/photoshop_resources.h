#pragma once

#include <QByteArray>
#include <vector>

namespace marquetta {

// JPEG files keep IPTC records and Photoshop's other image resources (the
// copyright flag, a URL, slices, print settings and the like) in a resource
// block of APP13 markers that start "Photoshop 3.0\0"; a block too large for
// one marker continues in the next.

// The resource block of one APP13 payload, or empty when it is not Photoshop's.
QByteArray PhotoshopResourcesOf(const QByteArray& app13Payload);

// The data of the first IPTC resource (0x0404) in a resource block, or empty.
// A block cut short ends the walk.
QByteArray IptcRecordsOf(const QByteArray& resources);

// The resources a result carries, as they were: all but the thumbnails
// (0x0409, 0x040C), which show the unstamped picture, and the copies of
// blocks that a result fits to itself or leaves out (EXIF 0x0422 and 0x0423,
// XMP 0x0424), which would contradict it. The copy of the colour profile
// (0x040F) stays only where it is the profile the result carries. A resource
// cut short ends the block.
QByteArray PhotoshopResourcesForResult(const QByteArray& resources,
                                       const QByteArray& resultProfile);

// The APP13 payloads that hold a resource block, each within one marker.
std::vector<QByteArray> PhotoshopSegments(const QByteArray& resources);

// `resources` with `iptc` as its IPTC resource, in the place of the one it
// held or after the others (none when `iptc` is empty), and without the digest of the records it
// held (0x0425), which no longer fits them. Empty `resources` stay empty: the records then go alone
// (PhotoshopIptcSegment).
QByteArray PhotoshopResourcesWithIptc(const QByteArray& resources, const QByteArray& iptc);

// An APP13 payload holding `iptc` as its only resource.
QByteArray PhotoshopIptcSegment(const QByteArray& iptc);

}  // namespace marquetta
