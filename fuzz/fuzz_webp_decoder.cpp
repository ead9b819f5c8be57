// The WebP decoder on any bytes: it returns an upright RGB32 picture or a
// failure naming the file, never crashes, reads or writes out of bounds,
// hangs or leaks.

#include <webp/decode.h>

#include <QString>
#include <cstdint>

#include "decode_any_picture.h"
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
    fuzzing::decodeAnyPictureOrAbort(path);
    return 0;
}
