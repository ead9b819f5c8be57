// The JPEG decoder, with the scan limit in front of it, on any bytes: it
// returns a picture or a failure naming the file, never crashes, hangs or leaks.

#include <QImage>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/image/jpeg_decoder.h"
#include "core/image/jpeg_scan_limit.h"
#include "core/image/picture_file.h"
#include "fuzz_input_file.h"
#include "jpeg_census_of_input.h"

namespace {

// The system's libjpeg is not instrumented and a frame of the full size cap
// takes seconds: larger frames are left out, so that executions stay fast.
constexpr std::int64_t kMaxFuzzPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const marquetta::JpegScanCensus census = fuzzing::JpegCensusOf(data, size);
    // A refused file costs nothing however large its frame.
    if (!census.TooManyScans && census.Width * census.Height > kMaxFuzzPixels) return 0;

    static fuzzing::InputFile input;
    const QString path = QString::fromStdString(input.fill(data, size));
    // The last byte chooses between a full decode and a preview's scaled one.
    const QSize atLeast = size > 0 && (data[size - 1] & 1) ? QSize(40, 30) : QSize();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Every metadata marker is kept, so that their reading is fuzzed too.
    const marquetta::Result<marquetta::DecodedJpeg> decoded =
        marquetta::decodeJpeg(path, bytes, atLeast, marquetta::JpegMetadataMarkers::All);
    if (!decoded) {
        if (!decoded.Problem().Message.contains(path))
            std::abort();  // every message names the file
        return 0;
    }
    if (census.TooManyScans) std::abort();  // the limit must refuse before decoding
    const QImage& picture = decoded->Image;
    if (picture.isNull() || picture.format() != QImage::Format_RGB32) std::abort();
    return 0;
}
