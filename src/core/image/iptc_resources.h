#pragma once

#include <QByteArray>

namespace marquetta {

// JPEG files keep IPTC records inside a Photoshop resource block (resource
// 0x0404) of an APP13 marker that starts "Photoshop 3.0\0". Only the IPTC
// records are carried: the block's other resources include a thumbnail of the
// unstamped picture and a second copy of the colour profile.

// The resource block of one APP13 payload, or empty when it is not Photoshop's.
QByteArray PhotoshopResourcesOf(const QByteArray& app13Payload);

// The data of the first IPTC resource in a resource block, or empty. A block
// cut short ends the walk.
QByteArray IptcRecordsOf(const QByteArray& resources);

// An APP13 payload holding `iptc` as its only resource.
QByteArray PhotoshopIptcSegment(const QByteArray& iptc);

}  // namespace marquetta
