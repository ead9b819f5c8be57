// The PNG decoder on any bytes: it returns an upright RGB32 picture or a
// failure naming the file, never crashes, reads or writes out of bounds,
// hangs or leaks.

#include <QString>
#include <cstdint>

#include "decode_any_picture.h"
#include "fuzz_input_file.h"

namespace {

// Large pictures only cost time in the uninstrumented allocation and fill:
// files whose header claims more are left out.
constexpr std::uint64_t kMaxFuzzPixels = 1 << 20;

std::uint64_t bigEndian(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | (at + i < size ? data[at + i] : 0);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // IHDR's width and height follow the signature and the chunk's head.
    if (bigEndian(data, size, 16) * bigEndian(data, size, 20) > kMaxFuzzPixels) return 0;
    const QString path = QString::fromStdString(fuzzing::writeScratchFile("input.png", data, size));
    fuzzing::decodeAnyPictureOrAbort(path);
    return 0;
}
