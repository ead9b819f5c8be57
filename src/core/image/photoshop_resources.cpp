/*
 * Reads, filters, edits and splits the Photoshop resource block kept in APP13 markers.
 * ForEachResource walks the block's 8BIM resources in order and hands each whole one to a
 * callback, which returns false to stop. The reading and editing functions build on it and copy
 * kept resources byte for byte, padding included. PhotoshopSegments cuts a block into marker
 * payloads, each starting with the 14-byte header, and IptcResource builds the one resource
 * written from scratch.
 */
#include "core/image/photoshop_resources.h"

#include <algorithm>

namespace marquetta {

namespace {

const QByteArray kPhotoshopHeader("Photoshop 3.0\0", 14);
const QByteArray kResourceSignature("8BIM");
constexpr quint16 kIptcResource = 0x0404;
constexpr quint16 kProfileResource = 0x040F;
constexpr quint16 kIptcDigestResource = 0x0425;
constexpr quint16 kLeftOut[] = {0x0409, 0x040C, 0x0422, 0x0423, 0x0424};
// A marker's payload holds at most 65,533 bytes, the header among them.
constexpr qsizetype kMaxSegmentData = 65533 - 14;

// Reads `count` bytes at `at` as an unsigned big-endian number; the callers keep those bytes
// inside `bytes`.
quint32 BigEndian(const QByteArray& bytes, qsizetype at, int count) {
    quint32 value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<uchar>(bytes[at + i]);
    return value;
}

// Appends the low `count` bytes of `value`, most significant first.
void AppendBigEndian(QByteArray& bytes, quint32 value, int count) {
    for (int i = count - 1; i >= 0; --i) bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
}

// One resource of a block: its id, where it starts and ends (padding
// included) and where its data lies.
struct Resource {
    quint16 Id = 0;
    qsizetype At = 0;
    qsizetype End = 0;
    qsizetype DataAt = 0;
    qsizetype DataLength = 0;
};

// Calls `visit` with each whole resource, in order, until one is cut short.
template <typename Visit>
void ForEachResource(const QByteArray& resources, Visit visit) {
    qsizetype at = 0;
    const qsizetype size = resources.size();
    // A resource needs at least twelve bytes (signature, id, the shortest padded name, length) and
    // must start with 8BIM; anything else ends the walk.
    while (size - at >= 4 + 2 + 2 + 4 && resources.mid(at, 4) == kResourceSignature) {
        const auto id = static_cast<quint16>(BigEndian(resources, at + 4, 2));
        // A Pascal name, its length byte included, padded to an even length.
        const qsizetype nameLength = static_cast<uchar>(resources[at + 6]);
        // E.g. a name length of 0 takes 2 bytes and a length of 3 takes 4, so the length field
        // starts at at+8 or at+10.
        const qsizetype lengthAt = at + 6 + ((nameLength + 2) & ~qsizetype{1});
        if (size - lengthAt < 4) break;
        const qsizetype dataLength = BigEndian(resources, lengthAt, 4);
        const qsizetype dataAt = lengthAt + 4;
        // Data claiming more bytes than remain ends the walk.
        if (dataLength > size - dataAt) break;
        // Data is padded to an even length; a last resource without its pad byte still counts, its
        // end clamped to the block's size.
        const qsizetype end = std::min(size, dataAt + ((dataLength + 1) & ~qsizetype{1}));
        if (!visit(Resource{id, at, end, dataAt, dataLength})) return;
        at = end;
    }
}

// The IPTC resource holding `iptc`, padded to an even length.
QByteArray IptcResource(const QByteArray& iptc) {
    QByteArray resource = kResourceSignature;
    AppendBigEndian(resource, kIptcResource, 2);
    resource.append(2, '\0');  // an empty name, padded to two bytes
    AppendBigEndian(resource, static_cast<quint32>(iptc.size()), 4);
    resource += iptc;
    // The pad byte that keeps the resource's total length even.
    if (iptc.size() % 2 != 0) resource.append('\0');
    return resource;
}

}  // namespace

QByteArray PhotoshopResourcesOf(const QByteArray& app13Payload) {
    // Strips the 14-byte header; a payload without it gives nothing.
    if (!app13Payload.startsWith(kPhotoshopHeader)) return {};
    return app13Payload.mid(kPhotoshopHeader.size());
}

QByteArray IptcRecordsOf(const QByteArray& resources) {
    QByteArray iptc;
    ForEachResource(resources, [&](const Resource& resource) {
        // Walks past other resources and stops at the first IPTC one.
        if (resource.Id != kIptcResource) return true;
        iptc = resources.mid(resource.DataAt, resource.DataLength);
        return false;
    });
    return iptc;
}

QByteArray PhotoshopResourcesForResult(const QByteArray& resources,
                                       const QByteArray& resultProfile) {
    QByteArray kept;
    ForEachResource(resources, [&](const Resource& resource) {
        const bool leftOut =
            std::find(std::begin(kLeftOut), std::end(kLeftOut), resource.Id) != std::end(kLeftOut);
        // With an empty resultProfile, every profile copy that holds data is dropped.
        const bool otherProfile =
            resource.Id == kProfileResource &&
            resources.mid(resource.DataAt, resource.DataLength) != resultProfile;
        if (!leftOut && !otherProfile)
            kept += resources.mid(resource.At, resource.End - resource.At);
        return true;
    });
    return kept;
}

std::vector<QByteArray> PhotoshopSegments(const QByteArray& resources) {
    std::vector<QByteArray> segments;
    // E.g. a 100,000-byte block gives payloads of 65,519 and 34,481 bytes after the header, and an
    // empty block gives none; a resource may be split across payloads.
    for (qsizetype at = 0; at < resources.size(); at += kMaxSegmentData)
        segments.push_back(kPhotoshopHeader + resources.mid(at, kMaxSegmentData));
    return segments;
}

QByteArray PhotoshopResourcesWithIptc(const QByteArray& resources, const QByteArray& iptc) {
    // Without a block nothing is built, even for non-empty records.
    if (resources.isEmpty()) return {};
    QByteArray edited;
    bool placed = false;
    ForEachResource(resources, [&](const Resource& resource) {
        // The first IPTC resource is replaced in place, or removed when `iptc` is empty; later
        // IPTC resources and every digest are dropped.
        if (resource.Id == kIptcResource && !placed) {
            if (!iptc.isEmpty()) edited += IptcResource(iptc);
            placed = true;
        } else if (resource.Id != kIptcResource && resource.Id != kIptcDigestResource) {
            edited += resources.mid(resource.At, resource.End - resource.At);
        }
        return true;
    });
    // When the block held no IPTC resource, the records go last.
    if (!placed && !iptc.isEmpty()) edited += IptcResource(iptc);
    return edited;
}

QByteArray PhotoshopIptcSegment(const QByteArray& iptc) {
    return kPhotoshopHeader + IptcResource(iptc);
}

}  // namespace marquetta
