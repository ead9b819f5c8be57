#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "core/errors.h"
#include "core/image/picture_metadata.h"
#include "core/image/safe_replace.h"

namespace marquetta {

enum class WebpCompression {
    Lossy,     // VP8 at the quality asked for
    Lossless,  // VP8L: every pixel as it is; the quality is not used
};

// WebP through libwebp, written exactly to `path` through SafeReplace as the
// other writers write (see picture_writers.h). `quality` is 1 (smallest) to
// 100 (best) for lossy pictures. A picture with transparent pixels keeps
// them. Carries the result's ICC profile (ICCP), EXIF (TIFF-structured, as
// the container wants it) and XMP ("XMP ") chunks, fitted by
// PrepareResultMetadata; without metadata the file is the encoder's own
// simple WebP. A WebP holds at most 16383 pixels a side: a larger picture is
// refused with a message naming the file.
std::optional<Failure> WriteWebpFile(const QImage& picture, const QString& path,
                                     WebpCompression compression, int quality,
                                     const PictureMetadata& metadata,
                                     const LinkPolicy& links = LinkPolicy());

}  // namespace marquetta
