#include "core/image/input_formats.h"

namespace marquetta {

namespace {

constexpr InputFormat kInputs[] = {
    {".jpg", InputDecoder::Jpeg},
    {".jpeg", InputDecoder::Jpeg},
    {".bmp", InputDecoder::Bmp},
};

}  // namespace

std::span<const InputFormat> InputFormats() {
    return kInputs;
}

const InputFormat* InputFormatOfName(const QString& fileName) {
    for (const InputFormat& format : kInputs) {
        if (fileName.endsWith(QLatin1String(format.Extension), Qt::CaseInsensitive)) return &format;
    }
    return nullptr;
}

}  // namespace marquetta
