/*
 * Reads and writes the Photoshop resource blocks held in JPEG APP13 payloads. It strips the
 * "Photoshop 3.0" header, walks the 8BIM resources to the first IPTC one, and builds a payload
 * holding IPTC as its only resource. Every integer is big-endian.
 */
#include "core/image/iptc_resources.h"

namespace marquetta {

namespace {

const QByteArray kPhotoshopHeader("Photoshop 3.0\0", 14);
const QByteArray kResourceSignature("8BIM");
constexpr quint16 kIptcResource = 0x0404;

quint32 BigEndian(const QByteArray& bytes, qsizetype at, int count) {
    quint32 value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<uchar>(bytes[at + i]);
    return value;
}

void AppendBigEndian(QByteArray& bytes, quint32 value, int count) {
    for (int i = count - 1; i >= 0; --i) bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace

QByteArray PhotoshopResourcesOf(const QByteArray& app13Payload) {
    if (!app13Payload.startsWith(kPhotoshopHeader)) return {};
    return app13Payload.mid(kPhotoshopHeader.size());
}

QByteArray IptcRecordsOf(const QByteArray& resources) {
    qsizetype at = 0;
    const qsizetype size = resources.size();
    // Each resource is a signature, a 2-byte id, a padded Pascal name, a 4-byte length, then its
    // data padded to an even length. The walk stops at any other signature, or when fewer than 12
    // bytes remain.
    while (size - at >= 4 + 2 + 2 + 4 && resources.mid(at, 4) == kResourceSignature) {
        const quint32 id = BigEndian(resources, at + 4, 2);
        // A Pascal name, its length byte included, padded to an even length.
        const qsizetype nameLength = static_cast<uchar>(resources[at + 6]);
        // A name of length 3 takes 1+3 = 4 bytes, and (3+2)&~1 = 4; an empty name takes 2 bytes.
        const qsizetype lengthAt = at + 6 + ((nameLength + 2) & ~qsizetype{1});
        if (size - lengthAt < 4) break;
        const qsizetype dataLength = BigEndian(resources, lengthAt, 4);
        const qsizetype dataAt = lengthAt + 4;
        if (dataLength > size - dataAt) break;
        if (id == kIptcResource) return resources.mid(dataAt, dataLength);
        // The data is padded to an even length: 5 bytes of data advance past 6.
        at = dataAt + ((dataLength + 1) & ~qsizetype{1});
    }
    return {};
}

QByteArray PhotoshopIptcSegment(const QByteArray& iptc) {
    QByteArray segment = kPhotoshopHeader + kResourceSignature;
    AppendBigEndian(segment, kIptcResource, 2);
    segment.append(2, '\0');  // an empty name, padded to two bytes
    AppendBigEndian(segment, static_cast<quint32>(iptc.size()), 4);
    segment += iptc;
    if (iptc.size() % 2 != 0) segment.append('\0');
    return segment;
}

}  // namespace marquetta
