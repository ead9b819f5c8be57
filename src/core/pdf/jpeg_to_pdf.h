#pragma once

// The JPEG-to-PDF writer: one PDF 1.2 file, one page per JPEG
// file in list order, every picture's bytes embedded unchanged behind a
// DCTDecode filter. Plain C++ (std + POSIX), no Qt.
//
// A picture's colours: 3 components are /DeviceRGB, 4 /DeviceCMYK with the
// inverted inks Adobe applications store, and 1 /DeviceGray where the caller
// takes greyscale pictures. A grey or RGB picture whose APP2 segments ahead of
// its frame header hold a whole ICC profile of its colour space gets that
// profile as an /ICCBased colour space (with the device space as its
// alternate), so readers show its colours managed; the file then declares the
// PDF version that knows the profile's version (1.3 or 1.5). Without such a
// profile every byte is what it always was.
//
// A failure never costs the user an earlier file:
// - The output is written through SafeReplace(output, InPlace::Refused): an
//   existing output is replaced only once the whole new file is on disk. On -3
//   the earlier file is untouched and no partial or temporary file remains.
// - Every write is checked, text pieces included (any failure gives -3).
// - An output that names a folder (or anything but a regular file), or whose
//   folder refuses the temporary file, gives -1 before anything is written; so
//   does a writable file in a read-only folder (no in-place rewrite).
// - Offsets of 2 GiB or more cannot be printed in the 32-bit cross-reference
//   section: the call ends with -3 before a wrong offset would be written
//   (and before copying a picture that would push an offset past the limit).
// - Pictures are opened only when they are regular files (no hang on a named
//   pipe or a device) and copied in pieces of 1 MiB.
// - Numbers are printed with std::to_chars: plain ASCII digits whatever the
//   locale.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/safe_replace.h"
#include "core/pdf/jpeg_icc_profile.h"

namespace marquetta {

// Result codes of JpegFilesToPdf; 0 or more is the index of the first
// unusable list entry.
inline constexpr int kPdfCannotCreate = -1;  // empty output name, or the output cannot be created
inline constexpr int kPdfWritten = -2;       // the PDF was written completely
inline constexpr int kPdfWriteFailed = -3;   // failure while writing; an earlier file is untouched

// Offsets are printed as signed 32-bit decimals: every offset must lie below this.
inline constexpr std::uint64_t kPdfOffsetLimit = std::uint64_t{1} << 31;

// Whether a greyscale (1-component) JPEG is refused as unusable or embedded
// as /DeviceGray.
enum class GreyscaleJpegs { Refused, Embedded };

// One record per accepted picture, made by the validation pass.
struct JpegInfo {
    int Components = 3;       // 1 (grey), 3 (colour) or 4 (CMYK)
    std::int32_t Width = 0;   // the frame header's samples per line (0..65535)
    std::int32_t Height = 0;  // the frame header's number of lines (0..65535)
    // The ICC profile embedded as the picture's colour space: where its
    // chunks lie and its length; empty when there is none that fits.
    std::vector<IccChunk> Icc;
    std::uint32_t IccSize = 0;
    // The minor PDF version the picture needs: 2, or 3 or 5 for its profile.
    int PdfMinorVersion = 2;
};

// Entry j (0 <= j <= 3n+1): offset of object j+1; entry 3n+2: offset of "xref".
using ObjectOffsets = std::vector<std::uint32_t>;

// Writes one PDF from the JPEG files. Returns kPdfWritten, kPdfCannotCreate,
// kPdfWriteFailed or the index of the first unusable picture (an empty entry,
// no such regular file, or a file ProbeJpegHeader rejects). Relative names
// resolve against the current folder. Shows no message. `links` says which
// links at the output's name are followed (every one by default); `greyscale`
// whether a greyscale picture is embedded or unusable. When `systemError` is
// given, it receives the system error (errno) behind kPdfCannotCreate or
// kPdfWriteFailed, 0 when there was none (an offset past the limit).
int JpegFilesToPdf(const std::vector<std::string>& fileNames, const std::string& outputFileName,
                   const LinkPolicy& links = LinkPolicy(),
                   GreyscaleJpegs greyscale = GreyscaleJpegs::Refused, int* systemError = nullptr);

// The record JpegFilesToPdf embeds the picture with, or false when the file
// is unusable (see ProbeJpegHeader; a greyscale picture is usable when
// `greyscale` says it is embedded). Reads the picture's ICC profile to judge
// it. Never blocks on a named pipe or device; every failure is silent.
bool ProbeJpegForPdf(const std::string& fileName, GreyscaleJpegs greyscale, JpegInfo& info);

// True when the file is a JPEG whose frame header the writer accepts: a
// baseline (0xFFC0) or progressive (0xFFC2) frame with 3 or 4 components.
// The outputs carry meaning only when it returns true. Never blocks on a
// named pipe or device: only regular files are opened. Every failure is silent.
bool ProbeJpegHeader(const std::string& fileName, int& width, int& height, bool& isCmyk);

// The 16-bit value with its two bytes exchanged.
std::uint16_t SwapWord(std::uint16_t value);

// The output stream of the writer: text pieces, numbers and raw bytes go to a
// sink through a small buffer; the position counts every byte handed in. After
// the first failure (a sink failure or a full-limit offset) every call fails.
class PdfOutput {
  public:
    using Sink = std::function<bool(const void* data, std::size_t size)>;

    explicit PdfOutput(Sink sink, std::uint64_t offsetLimit = kPdfOffsetLimit);
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    bool text(std::string_view piece);
    bool number(std::int64_t value);                     // plain decimal, no leading zeros
    bool paddedNumber(std::uint32_t value, int digits);  // at least `digits` digits, zero-filled
    bool bytes(const void* data, std::size_t size);
    bool flush();

    // Stores the current position in `offsets[index]`; fails (and the output
    // fails) when the position is at or past the offset limit.
    bool recordOffset(ObjectOffsets& offsets, std::size_t index);

    std::uint64_t position() const { return position_; }
    std::uint64_t offsetLimit() const { return offsetLimit_; }
    bool ok() const { return ok_; }

  private:
    bool drain();

    Sink sink_;
    std::uint64_t offsetLimit_;
    std::uint64_t position_ = 0;
    std::string buffer_;
    bool ok_ = true;
};

// Writes one complete content stream object drawing /Im0 over a page of
// width × height. False when any write failed.
bool WriteContentObject(PdfOutput& output, int objectNumber, int width, int height);

// Writes the cross-reference section for objects 1..count from the first
// `count` entries of `offsets`. False when any write failed.
bool WriteXrefTable(PdfOutput& output, const ObjectOffsets& offsets, int count);

namespace pdf_detail {
// JpegFilesToPdf with the offset limit as a parameter, so that the 2 GiB rule
// can be tested with small files.
int JpegFilesToPdfWithLimit(const std::vector<std::string>& fileNames,
                            const std::string& outputFileName, std::uint64_t offsetLimit,
                            const LinkPolicy& links = LinkPolicy(),
                            GreyscaleJpegs greyscale = GreyscaleJpegs::Refused,
                            int* systemError = nullptr);
}  // namespace pdf_detail

}  // namespace marquetta
