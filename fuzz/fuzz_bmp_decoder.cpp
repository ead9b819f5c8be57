// The BMP decoder on any bytes: it returns a picture or a failure,
// never crashes, reads or writes out of bounds, hangs or leaks.

#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "core/errors.h"
#include "core/image/bmp_decoder.h"
#include "core/image/picture_file.h"
#include "fuzz_input_file.h"

namespace {

// Large pictures only cost time in the uninstrumented allocation and fill:
// bitmaps that claim more are left out.
constexpr std::int64_t kMaxFuzzPixels = 1 << 20;

std::int64_t little(const std::uint8_t* data, std::size_t size, std::size_t at, int bytes) {
    std::int64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | (at + i < size ? data[at + i] : 0);
    }
    return value;
}

// The size the info header claims; the old 12-byte header has 16-bit fields.
std::int64_t claimedPixels(const std::uint8_t* data, std::size_t size) {
    if (little(data, size, 14, 4) == 12) {
        return little(data, size, 18, 2) * little(data, size, 20, 2);
    }
    const auto width = static_cast<std::int32_t>(little(data, size, 18, 4));
    const auto height = static_cast<std::int32_t>(little(data, size, 22, 4));
    return std::abs(static_cast<std::int64_t>(width)) * std::abs(static_cast<std::int64_t>(height));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (claimedPixels(data, size) > kMaxFuzzPixels) return 0;
    static fuzzing::InputFile input;
    const QString path = QString::fromStdString(input.fill(data, size));
    const marquetta::Result<marquetta::PictureFile> file = marquetta::PictureFile::open(path);
    if (!file) std::abort();  // the input file is ours
    const marquetta::Result<QImage> picture = marquetta::decodeBmp(*file);
    if (!picture) {
        if (!picture.Problem().Message.contains(path))
            std::abort();  // every message names the file
        return 0;
    }
    if (picture->isNull() || picture->format() != QImage::Format_RGB32) std::abort();
    return 0;
}
