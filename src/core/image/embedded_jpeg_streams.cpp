#include "core/image/embedded_jpeg_streams.h"

#include <optional>

namespace marquetta {

namespace {

constexpr uchar kMarker = 0xFF;
constexpr uchar kStartOfImage = 0xD8;
constexpr uchar kEndOfImage = 0xD9;
constexpr uchar kStartOfScan = 0xDA;
constexpr int kMostHeaderSegments = 256;

uchar At(const QByteArray& bytes, qsizetype at) {
    return static_cast<uchar>(bytes[at]);
}

// Markers that stand alone, without a length: restarts and TEM.
bool StandsAlone(uchar marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// Start of frame: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
bool StartsFrame(uchar marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Skips coded data after a scan header: the place of the next marker that is
// not a restart, or the block's end.
qsizetype AfterCodedData(const QByteArray& bytes, qsizetype at) {
    const qsizetype size = bytes.size();
    while (at < size - 1) {
        if (At(bytes, at) == kMarker) {
            const uchar next = At(bytes, at + 1);
            if (next != 0x00 && next != kMarker && !StandsAlone(next)) return at;
        }
        ++at;
    }
    return size;
}

// The size of a stream that starts with SOI at `start`, or nothing when what
// follows is no JPEG. Once a scan has begun, whatever breaks the structure
// ends the stream there, so that no byte is walked twice; before it, a header
// of more segments than any encoder writes is none.
std::optional<qsizetype> StreamSize(const QByteArray& bytes, qsizetype start) {
    const qsizetype size = bytes.size();
    qsizetype at = start + 2;
    bool framed = false;
    bool scanned = false;
    int headerSegments = 0;
    const auto broken = [&]() -> std::optional<qsizetype> {
        if (!scanned) return std::nullopt;
        return at - start;
    };
    while (at <= size - 2) {
        if (At(bytes, at) != kMarker) return broken();
        const uchar marker = At(bytes, at + 1);
        if (marker == kMarker) {  // fill byte
            ++at;
            continue;
        }
        if (marker == kEndOfImage) {
            if (!scanned) return std::nullopt;
            return at + 2 - start;
        }
        if (marker == kStartOfImage || marker == 0x00) return broken();
        if (StandsAlone(marker)) {
            at += 2;
            continue;
        }
        if (!scanned && ++headerSegments > kMostHeaderSegments) return std::nullopt;
        if (at > size - 4) break;
        const qsizetype length = (qsizetype{At(bytes, at + 2)} << 8) | At(bytes, at + 3);
        if (length < 2 || length > size - at - 2) return broken();
        framed = framed || StartsFrame(marker);
        at += 2 + length;
        if (marker == kStartOfScan) {
            if (!framed) return std::nullopt;
            scanned = true;
            at = AfterCodedData(bytes, at);
        }
    }
    if (!scanned) return std::nullopt;
    return size - start;
}

}  // namespace

std::vector<EmbeddedJpeg> EmbeddedJpegStreams(const QByteArray& bytes) {
    static const QByteArray kStart("\xFF\xD8\xFF", 3);
    std::vector<EmbeddedJpeg> streams;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = bytes.indexOf(kStart, from);
        if (at < 0) break;
        const std::optional<qsizetype> size = StreamSize(bytes, at);
        if (!size) {
            from = at + 1;
            continue;
        }
        streams.push_back({at, *size});
        from = at + *size;
    }
    return streams;
}

}  // namespace marquetta
