// The WebP decoder on any bytes: it returns an upright RGB32 picture or throws
// UserError naming the file, never crashes, reads or writes out of bounds,
// hangs or leaks.

#include <webp/decode.h>

#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "fuzz_input_file.h"

namespace {

// Large pictures only cost time in the uninstrumented allocation and fill:
// files whose header claims more are left out.
constexpr std::uint64_t kMaxFuzzPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int width = 0;
    int height = 0;
    if (WebPGetInfo(data, size, &width, &height) &&
        std::uint64_t(width) * std::uint64_t(height) > kMaxFuzzPixels)
        return 0;
    const QString path =
        QString::fromStdString(fuzzing::writeScratchFile("input.webp", data, size));
    try {
        const marquetta::DecodedPicture decoded = marquetta::LoadDecodedPicture(
            path, {marquetta::PictureInputs::AllFormats, 0xFF336699u});
        if (decoded.Pixels.isNull() || decoded.Pixels.format() != QImage::Format_RGB32)
            std::abort();
    } catch (const marquetta::UserError& error) {
        if (!error.message().contains(path)) std::abort();  // every message names the file
    }
    return 0;
}
