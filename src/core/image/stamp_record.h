#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/image/picture_metadata.h"
#include "core/result.h"

namespace marquetta {

// Our XMP record, in a namespace of our own:
//   <rdf:Description xmlns:marquetta="urn:marquetta:xmp:stamp:1/"
//                    marquetta:Version="1.2" marquetta:StyleHash="<64 hex digits>"/>
// It tells a later run that a picture is a stamped result and which style
// was drawn on it, so that a run over pictures replaced in place can leave
// the ones it has already stamped alone.
inline constexpr char kStampRecordNamespace[] = "urn:marquetta:xmp:stamp:1/";
inline constexpr char kStampRecordPrefix[] = "marquetta";
inline constexpr char kStampVersionKey[] = "Xmp.marquetta.Version";
inline constexpr char kStampStyleHashKey[] = "Xmp.marquetta.StyleHash";

// `xmp` (an XMP packet, or empty) with our record set in it, replacing any
// earlier record of ours; every other property is kept. A packet exiv2
// cannot read gives the record alone; the failure when even that cannot be
// written.
Result<QByteArray> XmpWithStampRecord(const QByteArray& xmp, const StampRecord& record);

// The record in an XMP packet, if it holds one with both values.
std::optional<StampRecord> ReadStampRecord(const QByteArray& xmp);

// The record a picture file carries: a JPEG's XMP, read from its header
// without decoding a pixel; the XMP of the other formats that carry one (PNG,
// TIFF, WebP, HEIC, AVIF), which their decoders read with the picture. Empty
// for a BMP, for a file without a record, and for one that cannot be read
// (the stamp step then reports the file itself).
std::optional<StampRecord> ReadStampRecordOfFile(const QString& path);

}  // namespace marquetta
