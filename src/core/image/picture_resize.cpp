#include "core/image/picture_resize.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <new>

namespace marquetta {

namespace {

struct ScalerFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// QImage's RGB32 is 0xffRRGGBB in native order: B, G, R and a padding byte
// in memory on the little-endian machines we build for.
constexpr AVPixelFormat kRgb32 =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;

// Lanczos over the full colour resolution: without the two FULL_CHR flags
// libswscale halves the colour detail across, as for video.
constexpr int kFlags = SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;

}  // namespace

QImage ResizedPicture(const QImage& picture, QSize size) {
    if (picture.size() == size) return picture;
    const QImage source = picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    const std::unique_ptr<SwsContext, ScalerFree> scaler(
        sws_getContext(source.width(), source.height(), kRgb32, size.width(), size.height(), kRgb32,
                       kFlags, nullptr, nullptr, nullptr));
    QImage result(size, QImage::Format_RGB32);
    if (!scaler || result.isNull()) throw std::bad_alloc();
    const uint8_t* const sourceRows[] = {source.constBits()};
    const int sourceStride[] = {static_cast<int>(source.bytesPerLine())};
    uint8_t* const resultRows[] = {result.bits()};
    const int resultStride[] = {static_cast<int>(result.bytesPerLine())};
    sws_scale(scaler.get(), sourceRows, sourceStride, 0, source.height(), resultRows, resultStride);
    return result;
}

}  // namespace marquetta
