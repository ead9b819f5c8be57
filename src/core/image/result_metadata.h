#pragma once

#include <QByteArray>
#include <QSize>
#include <QStringList>

#include "core/image/picture_metadata.h"
#include "core/result.h"

namespace marquetta {

// The metadata blocks one result is written with, fitted to the result.
struct ResultMetadata {
    QByteArray Exif;  // TIFF-structured
    QByteArray Xmp;
    // The extension the packet names by ExtendedXmpGuid; empty when none is
    // carried.
    QByteArray ExtendedXmp;
    QByteArray ExtendedXmpGuid;
    QByteArray Iptc;
    QByteArray PhotoshopResources;  // the block a JPEG result carries; IPTC among it
    QByteArray IccProfile;
    QByteArray Ducky;  // Photoshop's APP12 segment, as it was
    // Our record and rights alone in a packet, for a format whose place for
    // XMP is too small for the whole merged packet. Empty without either.
    QByteArray StampOnlyXmp;
};

// What a result of `size` pixels, written upright, carries of its source's
// metadata:
// - EXIF with Orientation 1 and the result's pixel dimensions, without its
//   embedded thumbnail or the previews of its maker note, which would still
//   show the unstamped picture; edited in place where it can be
//   (UprightExifInPlace), so that a maker note keeps every byte;
// - XMP with the same corrections, without xmp:Thumbnails; a packet that
//   needs no correction goes unchanged;
// - the XMP packet's extension, with the same corrections, where the packet
//   names it and all its chunks are there; when the corrections change it,
//   the packet names it by its new GUID;
// - the Ducky segment as it was;
// - the IPTC records unchanged, and Photoshop's other resources but its
//   thumbnails and its copies of other blocks (PhotoshopResourcesForResult);
// - the ICC profile only when it describes RGB colours and the source stored
//   RGB, because the result's pixels are RGB.
// With a stamp record (`source.Stamp`) the XMP packet carries it as well,
// merged into the source's kept packet, or alone when there is none. With
// rights (`source.Rights`), they are written and the location left out as
// ApplyMetadataRights says.
// A block exiv2 cannot read is left out: carrying it unread could keep a
// thumbnail or an orientation that no longer fits. The failure when the stamp
// record or the rights cannot be written.
Result<ResultMetadata> PrepareResultMetadata(const PictureMetadata& source, QSize size);

// What a result written with `metadata` leaves out of it because it is
// broken, each as a phrase for a warning ("its XMP packet, which cannot be
// read"): a profile that cannot be put together, and an XMP packet exiv2
// cannot parse where it names an orientation, a size or a thumbnail, or
// where our record is to be merged into it, and an XMP extension that is
// incomplete or that no packet names. Such a packet is otherwise
// carried as it is.
QStringList MetadataLeftOut(const PictureMetadata& metadata);

}  // namespace marquetta
