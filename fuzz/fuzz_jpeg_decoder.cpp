// The JPEG decoder, with the scan limit in front of it, on any bytes: it
// returns a picture or throws UserError, never crashes, hangs or leaks.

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
    try {
        const marquetta::PictureFile file(path);
        // Every metadata marker is kept, so that their reading is fuzzed too.
        const QImage picture =
            marquetta::decodeJpeg(file, atLeast, marquetta::JpegMetadataMarkers::All).Image;
        if (census.TooManyScans) std::abort();  // the limit must refuse before decoding
        if (picture.isNull() || picture.format() != QImage::Format_RGB32) std::abort();
    } catch (const marquetta::UserError& error) {
        if (!error.message().contains(path)) std::abort();  // every message names the file
    }
    return 0;
}
