#include "core/image/jpeg_scan_limit.h"

#include <QCoreApplication>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/image/picture_file.h"

namespace marquetta {

namespace {

// Reads the data front to back in pieces; skipping moves the position
// without reading.
class ByteWalker {
  public:
    explicit ByteWalker(const JpegByteReader& read) : read_(read), buffer_(64 * 1024) {}

    // The next byte, or -1 at the end of the data or on a read error.
    int next() {
        if (at_ == length_ && !refill()) return -1;
        return buffer_[at_++];
    }

    // A 16-bit big-endian field, or -1.
    int next16() {
        const int high = next();
        const int low = next();
        return (high < 0 || low < 0) ? -1 : (high << 8) | low;
    }

    void skip(qint64 count) {
        const qint64 inBuffer = length_ - at_;
        if (count <= inBuffer) {
            at_ += count;
            return;
        }
        offset_ += length_ + (count - inBuffer);
        at_ = length_ = 0;
    }

    // Moves to the next 0xFF byte and past it; false at the end.
    bool findFF() {
        for (;;) {
            const auto* start = buffer_.data() + at_;
            const auto* hit = static_cast<const unsigned char*>(
                std::memchr(start, 0xFF, static_cast<std::size_t>(length_ - at_)));
            if (hit) {
                at_ += hit - start + 1;
                return true;
            }
            at_ = length_;
            if (!refill()) return false;
        }
    }

  private:
    bool refill() {
        offset_ += length_;
        at_ = length_ = 0;
        const qint64 got = read_(offset_, buffer_.data(), static_cast<qint64>(buffer_.size()));
        if (got <= 0) return false;
        length_ = got;
        return true;
    }

    const JpegByteReader& read_;
    std::vector<unsigned char> buffer_;
    qint64 offset_ = 0;  // of buffer_[0] in the data
    qint64 at_ = 0;
    qint64 length_ = 0;
};

constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;

bool isFrameHeader(int marker) {
    // 0xC0..0xCF are frame headers except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool standsAlone(int marker) {
    // Markers without a length: TEM, the restart markers, SOI.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == kStartOfImage;
}

// The marker code after the 0xFF just read, skipping fill bytes; -1 at the end.
int markerCode(ByteWalker& walker) {
    int code;
    do code = walker.next();
    while (code == 0xFF);
    return code;
}

// Moves over entropy-coded data to the marker that ends it; -1 at the end.
// Stuffed zero bytes and restart markers belong to the data.
int markerAfterScanData(ByteWalker& walker) {
    for (;;) {
        if (!walker.findFF()) return -1;
        const int code = markerCode(walker);
        if (code < 0) return -1;
        if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) continue;
        return code;
    }
}

// Like libjpeg, skips anything that is not a marker between segments.
int nextMarker(ByteWalker& walker) {
    for (;;) {
        if (!walker.findFF()) return -1;
        const int code = markerCode(walker);
        if (code != 0x00) return code;
    }
}

QString scanMessage(const QString& name, const JpegScanCensus& census) {
    const int allowance = JpegScanAllowance(census.Width, census.Height);
    return QCoreApplication::translate(
               "marquetta::Pictures",
               "%1 cannot be opened: it holds more than %2 scans for a picture of "
               "%3 × %4 pixels, far more than any camera or program writes")
        .arg(quotedPath(name))
        .arg(allowance)
        .arg(census.Width)
        .arg(census.Height);
}

}  // namespace

int JpegScanAllowance(qint64 width, qint64 height) {
    if (width <= 0 || height <= 0) return kMaxJpegScans;
    const qint64 byBudget = kJpegScanPixelBudget / (width * height);
    return static_cast<int>(std::clamp<qint64>(byBudget, kMinJpegScanAllowance, kMaxJpegScans));
}

JpegScanCensus CountJpegScans(const JpegByteReader& read) {
    JpegScanCensus census;
    ByteWalker walker(read);
    if (walker.next() != 0xFF || walker.next() != kStartOfImage) return census;

    int allowance = kMaxJpegScans;
    bool frameSeen = false;
    int marker = nextMarker(walker);
    while (marker >= 0 && marker != kEndOfImage) {
        if (standsAlone(marker)) {
            marker = nextMarker(walker);
            continue;
        }
        const int length = walker.next16();
        if (length < 2) break;
        qint64 rest = length - 2;
        if (isFrameHeader(marker) && !frameSeen && rest >= 5) {
            walker.next();  // sample precision
            const int height = walker.next16();
            const int width = walker.next16();
            if (height < 0 || width < 0) break;
            frameSeen = true;
            census.Width = width;
            census.Height = height;
            allowance = JpegScanAllowance(width, height);
            rest -= 5;
        }
        walker.skip(rest);
        if (marker == kStartOfScan) {
            if (++census.Scans > allowance) {
                census.TooManyScans = true;
                break;
            }
            marker = markerAfterScanData(walker);
        } else {
            marker = nextMarker(walker);
        }
    }
    return census;
}

std::optional<Failure> CheckJpegScanLimit(const QByteArray& bytes, const QString& name) {
    const JpegScanCensus census =
        CountJpegScans([&bytes](qint64 offset, void* data, qint64 size) -> qint64 {
            if (offset >= bytes.size()) return 0;
            const qint64 n = std::min<qint64>(size, bytes.size() - offset);
            std::memcpy(data, bytes.constData() + offset, static_cast<size_t>(n));
            return n;
        });
    if (census.TooManyScans) return Failure{scanMessage(name, census), QString()};
    return std::nullopt;
}

std::optional<Failure> CheckJpegScanLimit(QIODevice& device, const QString& name) {
    const qint64 start = device.pos();
    const JpegScanCensus census =
        CountJpegScans([&device](qint64 offset, void* data, qint64 size) -> qint64 {
            if (!device.seek(offset)) return offset >= device.size() ? 0 : -1;
            return device.read(static_cast<char*>(data), size);
        });
    device.seek(start);
    if (census.TooManyScans) return Failure{scanMessage(name, census), QString()};
    return std::nullopt;
}

}  // namespace marquetta
