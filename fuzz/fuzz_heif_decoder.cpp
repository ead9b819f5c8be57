// The HEIC and AVIF decoder on any bytes: it returns an upright RGB32 picture
// or a failure naming the file, never crashes, reads or writes out of
// bounds, hangs or leaks.

#include <libheif/heif.h>

#include <QString>
#include <cstdint>

#include "decode_any_picture.h"
#include "fuzz_input_file.h"

namespace {

// Large pictures only cost time in the uninstrumented decoders: files whose
// primary picture claims more are left out.
constexpr std::int64_t kMaxFuzzPixels = 1 << 20;

std::int64_t claimedPixels(const std::uint8_t* data, std::size_t size) {
    heif_context* context = heif_context_alloc();
    std::int64_t pixels = 0;
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_memory_without_copy(context, data, size, nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        pixels = std::int64_t{heif_image_handle_get_width(handle)} *
                 heif_image_handle_get_height(handle);
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (claimedPixels(data, size) > kMaxFuzzPixels) return 0;
    const QString path =
        QString::fromStdString(fuzzing::writeScratchFile("input.heic", data, size));
    fuzzing::decodeAnyPictureOrAbort(path);
    return 0;
}
