#pragma once

#include "core/image/metadata_rights.h"
#include "core/image/result_metadata.h"

namespace marquetta {

// Writes `rights` (texts already filled in) into a result's prepared
// metadata:
// - the creator as EXIF Artist, XMP dc:creator and IPTC By-line;
// - the copyright notice as EXIF Copyright, XMP dc:rights (with
//   xmpRights:Marked True) and IPTC CopyrightNotice;
// - the usage terms as XMP xmpRights:UsageTerms, the URL as XMP
//   xmpRights:WebStatement;
// each replacing what the source held there; an empty text leaves the
// source's value. IPTC values are cut to the lengths IPTC allows (By-line 32
// bytes, CopyrightNotice 128), never inside a character. The IPTC records go
// wherever the result carries IPTC (a JPEG's APP13); a format without IPTC
// simply has none.
// With RemoveLocation, the EXIF GPS directory, the XMP location properties
// (exif:GPS*, photoshop:City/State/Country, Iptc4xmpCore:Location and
// CountryCode, Iptc4xmpExt:LocationCreated/LocationShown) and the IPTC
// location records are dropped, and so is an XMP extension that holds any of
// them. An XMP packet that cannot be parsed gives way to the rights alone
// (or to nothing): neither its values nor its location can be edited.
// Blocks the rights leave unchanged keep every byte. The failure when a block
// cannot be written with them.
[[nodiscard]] std::optional<Failure> ApplyMetadataRights(ResultMetadata& result,
                                                         const MetadataRights& rights);

}  // namespace marquetta
