// The TIFF decoder on any bytes: it returns an upright RGB32 picture or a
// failure naming the file, never crashes, reads or writes out of bounds,
// hangs or leaks.

#include <tiffio.h>

#include <QString>
#include <cstdarg>
#include <cstdint>

#include "decode_any_picture.h"
#include "fuzz_input_file.h"

namespace {

// Large pictures only cost time in the uninstrumented allocation and fill:
// files whose first directory claims more are left out.
constexpr std::uint64_t kMaxFuzzPixels = 1 << 20;

std::uint64_t claimedPixels(const std::string& path) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "rm");
    if (tiff == nullptr) return 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tiff);
    return std::uint64_t{width} * height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzzing::writeScratchFile("input.tif", data, size);
    if (claimedPixels(file) > kMaxFuzzPixels) return 0;
    const QString path = QString::fromStdString(file);
    fuzzing::decodeAnyPictureOrAbort(path);
    return 0;
}
