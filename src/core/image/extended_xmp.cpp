/*
 * Reads and writes extended XMP. One function finds the GUID in the main packet, another joins the
 * chunks that carry that GUID in offset order, and the last two make a GUID and the chunk payloads
 * when writing.
 */
#include "core/image/extended_xmp.h"

#include <QCryptographicHash>
#include <algorithm>
#include <map>

namespace marquetta {

const QByteArray kExtendedXmpHeader("http://ns.adobe.com/xmp/extension/\0", 35);

namespace {

constexpr qsizetype kGuidSize = 32;
// Each chunk starts with the 32-digit GUID, then the whole length and the chunk's offset, both as
// 4-byte big-endian numbers.
constexpr qsizetype kChunkHeader = kGuidSize + 4 + 4;
// A marker's payload holds at most 65,533 bytes, the headers among them.
constexpr qsizetype kMaxChunk = 65533 - 35 - kChunkHeader;

// The caller has already checked that the chunk is at least kChunkHeader bytes long, so the reads
// at 32 and 36 stay inside it.
quint32 BigEndian(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uchar>(bytes[at + i]);
    return value;
}

QByteArray BigEndianBytes(quint32 value) {
    QByteArray bytes;
    for (int i = 3; i >= 0; --i) bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
    return bytes;
}

bool IsGuid(const QByteArray& text) {
    return text.size() == kGuidSize && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

QByteArray ExtendedXmpGuidNamedBy(const QByteArray& mainPacket) {
    const qsizetype name = mainPacket.indexOf("HasExtendedXMP");
    if (name < 0) return {};
    // As an attribute (="GUID") or an element (>GUID<).
    qsizetype at = name + qsizetype(sizeof "HasExtendedXMP") - 1;
    while (at < mainPacket.size() && QByteArray("=\"' \t\r\n>").contains(mainPacket[at])) ++at;
    // Near the packet's end, mid returns fewer than 32 bytes, and IsGuid rejects them.
    const QByteArray guid = mainPacket.mid(at, kGuidSize);
    return IsGuid(guid) ? guid : QByteArray();
}

std::optional<QByteArray> AssembledExtendedXmp(const QByteArrayList& chunks,
                                               const QByteArray& guid) {
    // An empty GUID is refused before any chunk is compared against it.
    if (guid.isEmpty()) return std::nullopt;
    std::map<qsizetype, QByteArray> pieces;
    std::optional<qsizetype> length;
    for (const QByteArray& chunk : chunks) {
        if (chunk.size() < kChunkHeader || !chunk.startsWith(guid)) continue;
        const qsizetype whole = BigEndian(chunk, kGuidSize);
        if (length && *length != whole) return std::nullopt;
        length = whole;
        // Keyed by offset, so chunks may come in any order; of two chunks with the same offset,
        // the later one is kept.
        pieces[BigEndian(chunk, kGuidSize + 4)] = chunk.mid(kChunkHeader);
    }
    if (!length) return std::nullopt;
    QByteArray extension;
    for (const auto& [offset, piece] : pieces) {
        // The pieces must join end to end. Offsets 0, 65,458 and 130,916 pass, but a missing
        // middle chunk leaves a gap and fails.
        if (offset != extension.size()) return std::nullopt;
        extension += piece;
    }
    // The joined size must equal the length every chunk stated, so a missing last chunk, or pieces
    // that run past that length, also fail.
    if (extension.size() != *length) return std::nullopt;
    return extension;
}

QByteArray ExtendedXmpGuid(const QByteArray& extension) {
    // The 16-byte MD5 becomes 32 upper-case hex digits, the form IsGuid accepts.
    return QCryptographicHash::hash(extension, QCryptographicHash::Md5).toHex().toUpper();
}

std::vector<QByteArray> ExtendedXmpSegments(const QByteArray& extension, const QByteArray& guid) {
    std::vector<QByteArray> segments;
    // Each segment carries at most kMaxChunk bytes, which is 65,458. An extension of 100,000 bytes
    // gives two segments, at offsets 0 and 65,458, the second holding 34,542 bytes. An empty
    // extension gives no segments.
    for (qsizetype at = 0; at < extension.size(); at += kMaxChunk) {
        segments.push_back(kExtendedXmpHeader + guid +
                           BigEndianBytes(static_cast<quint32>(extension.size())) +
                           BigEndianBytes(static_cast<quint32>(at)) + extension.mid(at, kMaxChunk));
    }
    return segments;
}

}  // namespace marquetta
