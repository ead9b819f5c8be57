#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <optional>
#include <vector>

namespace marquetta {

// XMP too large for one JPEG segment: the main packet names, by a GUID in its
// xmpNote:HasExtendedXMP, an extension packet that APP1 segments starting
// "http://ns.adobe.com/xmp/extension/\0" carry in chunks, each with the GUID
// (the MD5 of the whole extension, 32 upper-case hex digits), the whole
// length and the chunk's offset.

// The namespace that starts each extension segment, its NUL included.
extern const QByteArray kExtendedXmpHeader;

// The GUID the main packet names, or empty.
QByteArray ExtendedXmpGuidNamedBy(const QByteArray& mainPacket);

// The extension put together from the chunks (segment payloads after the
// namespace) of `guid`; nothing when there are none, or they disagree on the
// length, or leave a gap.
std::optional<QByteArray> AssembledExtendedXmp(const QByteArrayList& chunks,
                                               const QByteArray& guid);

// The GUID of an extension packet.
QByteArray ExtendedXmpGuid(const QByteArray& extension);

// The APP1 payloads that carry `extension` under `guid`, each within one marker.
std::vector<QByteArray> ExtendedXmpSegments(const QByteArray& extension, const QByteArray& guid);

}  // namespace marquetta
