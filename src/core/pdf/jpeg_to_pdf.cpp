#include "core/pdf/jpeg_to_pdf.h"

#include "core/image/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>

namespace marquetta {
namespace {

// The two frame markers the writer accepts.
constexpr std::uint16_t kBaselineFrame = 0xFFC0;
constexpr std::uint16_t kProgressiveFrame = 0xFFC2;
constexpr std::uint16_t kFillMarker = 0xFFFF;
constexpr std::uint16_t kEndOfImage = 0xFFD9;
constexpr std::uint16_t kApp2 = 0xFFE2;

// An APP2 segment that holds a share of an ICC profile starts with this
// name, then the share's number and the count of shares.
constexpr std::string_view kIccSegmentName{"ICC_PROFILE\0", 12};
constexpr std::size_t kIccSegmentHead = 14;

constexpr std::size_t kCopyPiece = std::size_t{1}
                                   << 20;  // picture bytes are copied 1 MiB at a time
constexpr std::size_t kOutputBuffer = std::size_t{64} << 10;
constexpr std::string_view kImageTail = "endstream\nendobj\n";
constexpr std::string_view kProfileTail = "\nendstream\nendobj\n";

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ != -1) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ != -1; }

  private:
    int fd_;
};

// Opens a picture for reading only when it is a regular file, so that a named
// pipe or a device never blocks or feeds the writer. Sets `size` from fstat.
FileDescriptor openRegularFile(const std::string& name, std::uint64_t& size) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileDescriptor();
    FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return FileDescriptor();
    // The name may have changed between stat and open: judge what was opened.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return FileDescriptor();
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

// Reads at explicit positions through a small window, so that skipping a
// segment only moves the position and reads nothing.
class PositionedReader {
  public:
    explicit PositionedReader(int fd) : fd_(fd) {}

    // Exactly `size` bytes at `position`, or false (end of file, read error).
    bool read(std::uint64_t position, unsigned char* out, std::size_t size) {
        if (position < windowStart_ || position + size > windowStart_ + windowSize_) {
            if (!fill(position)) return false;
            if (position + size > windowStart_ + windowSize_) return false;
        }
        std::memcpy(out, window_ + (position - windowStart_), size);
        return true;
    }

  private:
    bool fill(std::uint64_t position) {
        if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
        windowStart_ = position;
        windowSize_ = 0;
        while (windowSize_ < sizeof window_) {
            const ssize_t got = ::pread(fd_, window_ + windowSize_, sizeof window_ - windowSize_,
                                        static_cast<off_t>(position + windowSize_));
            if (got < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (got == 0) break;
            windowSize_ += static_cast<std::size_t>(got);
        }
        return true;
    }

    int fd_;
    unsigned char window_[4096];
    std::uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;
};

// Plain ASCII decimal digits, whatever the locale.
void appendNumber(std::string& text, std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

// Two bytes in file order make a little-endian word; SwapWord puts the first
// byte on top: JPEG fields are big-endian.
bool readWord(PositionedReader& reader, std::uint64_t& position, std::uint16_t& value) {
    unsigned char bytes[2];
    if (!reader.read(position, bytes, 2)) return false;
    position += 2;
    value = SwapWord(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
    return true;
}

// What the walk found in the frame header.
struct FrameHeader {
    int Width = 0;
    int Height = 0;
    int Components = 0;
};

// Walks the segments up to the first baseline or progressive frame header,
// skipping each by moving the position. With `icc`, the APP2 segments met on
// the way that hold a share of an ICC profile are noted there.
bool walkToFrame(PositionedReader& reader, FrameHeader& frame, IccChunkList* icc) {
    std::uint64_t position = 0;
    unsigned char start[2];
    if (!reader.read(position, start, 2) || start[0] != 0xFF || start[1] != 0xD8) return false;
    position = 2;

    // Every turn moves at least two bytes forward (marker + length + L-2 with
    // L >= 0), so the walk ends at the end of the file at the latest.
    for (;;) {
        std::uint16_t marker = 0;
        if (!readWord(reader, position, marker)) return false;
        if (marker == kBaselineFrame || marker == kProgressiveFrame) {
            position += 2 + 1;  // segment length, sample precision
            std::uint16_t lines = 0;
            std::uint16_t samples = 0;
            unsigned char components = 0;
            if (!readWord(reader, position, lines)) return false;
            frame.Height = lines;
            if (!readWord(reader, position, samples)) return false;
            frame.Width = samples;
            if (!reader.read(position, &components, 1)) return false;
            frame.Components = components;
            return true;
        }
        if (marker == kFillMarker || marker == kEndOfImage) return false;
        std::uint16_t length = 0;
        if (!readWord(reader, position, length)) return false;
        unsigned char head[kIccSegmentHead];
        if (icc != nullptr && marker == kApp2 && length >= 2 + kIccSegmentHead &&
            reader.read(position, head, kIccSegmentHead) &&
            std::string_view(reinterpret_cast<const char*>(head), kIccSegmentName.size()) ==
                kIccSegmentName) {
            icc->add(head[12], head[13], position + kIccSegmentHead,
                     static_cast<std::uint16_t>(length - 2 - kIccSegmentHead));
        }
        position = position + length - 2;  // length >= 0, position >= 4 here
    }
}

// Exactly `size` bytes at `position`, or false.
bool readAt(int fd, std::uint64_t position, char* out, std::size_t size) {
    while (size > 0) {
        if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
        const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(position));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return false;
        out += got;
        position += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The profile put together from its chunks, or false when a chunk cannot be read.
bool readIccProfile(int fd, const std::vector<IccChunk>& chunks, std::string& profile) {
    std::size_t size = 0;
    for (const IccChunk& chunk : chunks) size += chunk.Size;
    profile.assign(size, '\0');
    std::size_t at = 0;
    for (const IccChunk& chunk : chunks) {
        if (!readAt(fd, chunk.Position, profile.data() + at, chunk.Size)) return false;
        at += chunk.Size;
    }
    return true;
}

// Reads exactly `size` bytes (fewer only at the end of the file, which fails).
bool readFully(int fd, unsigned char* out, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, out, size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The image's colour space: its profile (object `profileObject`) or the device's.
void writeColourSpace(PdfOutput& out, const JpegInfo& info, int profileObject) {
    if (info.Components == 4) {
        out.text("/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n");
    } else if (info.IccSize > 0) {
        out.text("/ColorSpace [/ICCBased ");
        out.number(profileObject);
        out.text(" 0 R]\n");
    } else if (info.Components == 1) {
        out.text("/ColorSpace /DeviceGray\n");
    } else {
        out.text("/ColorSpace /DeviceRGB\n");
    }
}

// Object `number`'s image: dictionary, the picture file's bytes unchanged, tail.
bool writeImageObject(PdfOutput& out, int number, const JpegInfo& info, int profileObject,
                      const std::string& fileName, std::vector<unsigned char>& piece) {
    std::uint64_t size = 0;
    FileDescriptor picture = openRegularFile(fileName, size);
    if (!picture.valid()) return false;

    out.number(number);
    out.text(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width ");
    out.number(info.Width);
    out.text("\n/Height ");
    out.number(info.Height);
    out.text("\n/BitsPerComponent 8\n/Filter [/DCTDecode]\n");
    writeColourSpace(out, info, profileObject);
    out.text("/Length ");
    out.number(static_cast<std::int64_t>(size));
    if (!out.text(" >>\nstream\n")) return false;
    // The next offset follows the bytes and the tail directly: a picture that
    // would push it to the limit or past it ends the call before it is copied
    // (this also keeps a /Length of 2 GiB or more out of any finished file).
    if (out.position() + size + kImageTail.size() >= out.offsetLimit()) return false;

    for (std::uint64_t left = size; left > 0;) {
        const std::size_t chunk =
            left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
        if (!readFully(picture.get(), piece.data(), chunk)) return false;
        if (!out.bytes(piece.data(), chunk)) return false;
        left -= chunk;
    }
    return out.text(kImageTail);
}

// Object `number`: the picture's ICC profile, read again from the file; it
// must still have the length the dictionary states.
bool writeProfileObject(PdfOutput& out, int number, const JpegInfo& info,
                        const std::string& fileName) {
    std::uint64_t size = 0;
    FileDescriptor picture = openRegularFile(fileName, size);
    std::string profile;
    if (!picture.valid() || !readIccProfile(picture.get(), info.Icc, profile) ||
        profile.size() != info.IccSize)
        return false;
    out.number(number);
    out.text(info.Components == 1 ? " 0 obj\n<<\n/N 1\n/Alternate /DeviceGray\n/Length "
                                  : " 0 obj\n<<\n/N 3\n/Alternate /DeviceRGB\n/Length ");
    out.number(info.IccSize);
    if (!out.text("\n>>\nstream\n")) return false;
    if (out.position() + profile.size() + kProfileTail.size() >= out.offsetLimit()) return false;
    out.bytes(profile.data(), profile.size());
    return out.text(kProfileTail);
}

int writeDocument(PdfOutput& out, const std::vector<std::string>& fileNames,
                  const std::vector<JpegInfo>& infos) {
    const int n = static_cast<int>(infos.size());
    // The profiles follow the content streams, numbered in page order, so a
    // file without any keeps the numbers and offsets it always had.
    std::vector<int> profileObjects(infos.size(), 0);
    int nextObject = 3 * n + 3;
    int minorVersion = 2;
    for (int i = 0; i < n; ++i) {
        if (infos[i].IccSize > 0) profileObjects[i] = nextObject++;
        minorVersion = std::max(minorVersion, infos[i].PdfMinorVersion);
    }
    const int profiles = nextObject - (3 * n + 3);
    ObjectOffsets offsets(static_cast<std::size_t>(3 * n + 3 + profiles));
    std::vector<unsigned char> piece(kCopyPiece);

    // 1. Header; object 1 starts at offset 9.
    out.text("%PDF-1.");
    out.number(minorVersion);
    out.text("\n");

    // 2. Catalog.
    out.recordOffset(offsets, 0);
    out.text(
        "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n/OpenAction [3 0 R /XYZ -32768 -32768 1 "
        "]\n>>\nendobj\n");

    // 3. Page tree.
    out.recordOffset(offsets, 1);
    out.text("2 0 obj\n<<\n/Type /Pages\n/Kids [ ");
    for (int i = 0; i < n; ++i) {
        out.number(3 + i);
        out.text(" 0 R ");
    }
    out.text("]\n/Count ");
    out.number(n);
    out.text("\n>>\nendobj\n");

    // 4. Pages.
    for (int i = 0; i < n; ++i) {
        out.recordOffset(offsets, static_cast<std::size_t>(2 + i));
        out.number(3 + i);
        out.text(" 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n/XObject << /Im0 ");
        out.number(n + 3 + i);
        out.text(infos[i].Components == 1
                     ? " 0 R >>\n/ProcSet [ /PDF /ImageB ]\n>>\n/MediaBox [ 0 0 "
                     : " 0 R >>\n/ProcSet [ /PDF /ImageC ]\n>>\n/MediaBox [ 0 0 ");
        out.number(infos[i].Width);
        out.text(" ");
        out.number(infos[i].Height);
        out.text(" ]\n/Contents ");
        out.number(2 * n + 3 + i);
        out.text(" 0 R\n>>\nendobj\n");
    }
    if (!out.ok()) return kPdfWriteFailed;

    // 5. Images.
    for (int i = 0; i < n; ++i) {
        if (!out.recordOffset(offsets, static_cast<std::size_t>(n + 2 + i))) return kPdfWriteFailed;
        if (!writeImageObject(out, n + 3 + i, infos[i], profileObjects[i], fileNames[i], piece))
            return kPdfWriteFailed;
    }

    // 6. Content streams.
    for (int i = 0; i < n; ++i) {
        out.recordOffset(offsets, static_cast<std::size_t>(2 * n + 2 + i));
        if (!WriteContentObject(out, 2 * n + 3 + i, infos[i].Width, infos[i].Height))
            return kPdfWriteFailed;
    }

    // 7. Profiles.
    for (int i = 0; i < n; ++i) {
        if (profileObjects[i] == 0) continue;
        if (!out.recordOffset(offsets, static_cast<std::size_t>(profileObjects[i] - 1)) ||
            !writeProfileObject(out, profileObjects[i], infos[i], fileNames[i]))
            return kPdfWriteFailed;
    }

    // 8. Cross-reference section.
    const int count = 3 * n + 2 + profiles;
    if (!out.recordOffset(offsets, static_cast<std::size_t>(count))) return kPdfWriteFailed;
    WriteXrefTable(out, offsets, count);

    // 9. Trailer.
    out.text("trailer\n<<\n/Size ");
    out.number(count + 1);
    out.text("\n/Root 1 0 R\n>>\nstartxref\n");
    out.number(offsets[static_cast<std::size_t>(count)]);
    out.text("\n%%EOF");
    return out.flush() ? kPdfWritten : kPdfWriteFailed;
}

}  // namespace

std::uint16_t SwapWord(std::uint16_t value) {
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

bool ProbeJpegHeader(const std::string& fileName, int& width, int& height, bool& isCmyk) {
    std::uint64_t size = 0;
    const FileDescriptor file = openRegularFile(fileName, size);
    if (!file.valid()) return false;
    PositionedReader reader(file.get());
    FrameHeader frame;
    if (!walkToFrame(reader, frame, nullptr)) return false;
    width = frame.Width;
    height = frame.Height;
    if (frame.Components != 3 && frame.Components != 4) return false;
    isCmyk = frame.Components == 4;
    return true;
}

bool ProbeJpegForPdf(const std::string& fileName, GreyscaleJpegs greyscale, JpegInfo& info) {
    std::uint64_t size = 0;
    const FileDescriptor file = openRegularFile(fileName, size);
    if (!file.valid()) return false;
    PositionedReader reader(file.get());
    FrameHeader frame;
    IccChunkList chunks;
    if (!walkToFrame(reader, frame, &chunks)) return false;
    const bool grey = frame.Components == 1 && greyscale == GreyscaleJpegs::Embedded;
    if (frame.Components != 3 && frame.Components != 4 && !grey) return false;
    info = JpegInfo();
    info.Components = frame.Components;
    info.Width = frame.Width;
    info.Height = frame.Height;
    // A CMYK picture keeps its device colours and decode array: its profile
    // would describe the inks before Adobe's inversion.
    if (frame.Components == 4) return true;
    std::vector<IccChunk> icc = chunks.whole();
    std::string profile;
    if (icc.empty() || !readIccProfile(file.get(), icc, profile)) return true;
    const int minor = PdfMinorVersionForIccProfile(profile, frame.Components);
    if (minor == 0) return true;
    info.Icc = std::move(icc);
    info.IccSize = static_cast<std::uint32_t>(profile.size());
    info.PdfMinorVersion = minor;
    return true;
}

// ---- PdfOutput

PdfOutput::PdfOutput(Sink sink, std::uint64_t offsetLimit)
    : sink_(std::move(sink)), offsetLimit_(offsetLimit) {
    buffer_.reserve(kOutputBuffer);
}

bool PdfOutput::drain() {
    if (!ok_) return false;
    if (!buffer_.empty()) {
        ok_ = sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    return ok_;
}

bool PdfOutput::text(std::string_view piece) {
    return bytes(piece.data(), piece.size());
}

bool PdfOutput::bytes(const void* data, std::size_t size) {
    if (!ok_) return false;
    if (size == 0) return true;
    if (buffer_.size() + size > kOutputBuffer) {
        if (!drain()) return false;
        if (size >= kOutputBuffer) {
            ok_ = sink_(data, size);
            if (ok_) position_ += size;
            return ok_;
        }
    }
    buffer_.append(static_cast<const char*>(data), size);
    position_ += size;
    return true;
}

bool PdfOutput::number(std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

bool PdfOutput::paddedNumber(std::uint32_t value, int width) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(result.ptr - digits);
    for (int i = length; i < width; ++i) {
        if (!text("0")) return false;
    }
    return text(std::string_view(digits, static_cast<std::size_t>(length)));
}

bool PdfOutput::flush() {
    return drain();
}

bool PdfOutput::recordOffset(ObjectOffsets& offsets, std::size_t index) {
    if (!ok_) return false;
    if (index >= offsets.size() || position_ >= offsetLimit_ || position_ > UINT32_MAX) {
        ok_ = false;
        return false;
    }
    offsets[index] = static_cast<std::uint32_t>(position_);
    return true;
}

// ---- The pieces of the file

bool WriteContentObject(PdfOutput& output, int objectNumber, int width, int height) {
    // Assembled first, so that its length can go ahead of it.
    std::string stream = "q\n";
    appendNumber(stream, width);
    stream += " 0 0 ";
    appendNumber(stream, height);
    stream += " 0 0 cm\n/Im0 Do\nQ\n";

    output.number(objectNumber);
    output.text(" 0 obj\n<< /Length ");
    output.number(static_cast<std::int64_t>(stream.size()));
    output.text(" >>\nstream\n");
    output.text(stream);
    output.text("endstream\n");
    return output.text("endobj\n");
}

bool WriteXrefTable(PdfOutput& output, const ObjectOffsets& offsets, int count) {
    if (count < 0 || static_cast<std::size_t>(count) > offsets.size()) return false;
    output.text("xref\n0 ");
    output.number(count + 1);
    output.text("\n0000000000 65535 f \n");
    for (int j = 0; j < count; ++j) {
        output.paddedNumber(offsets[static_cast<std::size_t>(j)], 10);
        output.text(" 00000 n \n");
    }
    return output.ok();
}

namespace pdf_detail {

int JpegFilesToPdfWithLimit(const std::vector<std::string>& fileNames,
                            const std::string& outputFileName, std::uint64_t offsetLimit,
                            const LinkPolicy& links, GreyscaleJpegs greyscale, int* systemError) {
    const auto failed = [systemError](int code, int err) {
        if (systemError != nullptr) *systemError = err;
        return code;
    };
    // 1. An empty output name.
    if (outputFileName.empty()) return failed(kPdfCannotCreate, 0);

    bool created = false;
    try {
        // 2. Validation: every picture before the output exists.
        std::vector<JpegInfo> infos;
        infos.reserve(fileNames.size());
        for (std::size_t i = 0; i < fileNames.size(); ++i) {
            JpegInfo info;
            if (fileNames[i].empty() || !ProbeJpegForPdf(fileNames[i], greyscale, info))
                return static_cast<int>(i);
            infos.push_back(std::move(info));
        }
        // Three objects per page and at most one profile.
        if (infos.size() > static_cast<std::size_t>((INT32_MAX - 3) / 4))
            return failed(kPdfCannotCreate, 0);

        // 3. The output: a temporary file beside it, renamed over it only at
        // the end. A folder that refuses new files gives -1 (no in-place rewrite).
        SafeReplace output(outputFileName, SafeReplace::InPlace::Refused, links);
        if (!output.open()) return failed(kPdfCannotCreate, output.errorNumber());
        created = true;

        // 4.-6. Write; on any failure the destructor removes the temporary file.
        PdfOutput out(
            [&output](const void* data, std::size_t size) { return output.write(data, size); },
            offsetLimit);
        if (writeDocument(out, fileNames, infos) != kPdfWritten)
            return failed(kPdfWriteFailed, output.errorNumber());
        return output.commit() ? kPdfWritten : failed(kPdfWriteFailed, output.errorNumber());
    } catch (const std::exception&) {  // out of memory: nothing is left behind
        return failed(created ? kPdfWriteFailed : kPdfCannotCreate, ENOMEM);
    }
}

}  // namespace pdf_detail

int JpegFilesToPdf(const std::vector<std::string>& fileNames, const std::string& outputFileName,
                   const LinkPolicy& links, GreyscaleJpegs greyscale, int* systemError) {
    return pdf_detail::JpegFilesToPdfWithLimit(fileNames, outputFileName, kPdfOffsetLimit, links,
                                               greyscale, systemError);
}

}  // namespace marquetta
