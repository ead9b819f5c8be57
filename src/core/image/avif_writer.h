#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "core/errors.h"
#include "core/image/picture_metadata.h"
#include "core/image/safe_replace.h"

namespace marquetta {

// AVIF through libheif and its AV1 encoder (aom as Debian ships it), 8 bits,
// the encoder's own chroma subsampling (4:2:0) and speed, written exactly to
// `path` through SafeReplace as the other writers write (see
// picture_writers.h). `quality` is 1 (smallest) to 100 (best). A picture
// with transparent pixels keeps them in an alpha plane. Carries the result's
// ICC profile (a "prof" colour box), EXIF and XMP items, fitted by
// PrepareResultMetadata; no thumbnail item is ever written. A system without
// an AV1 encoder gets a message saying so.
std::optional<Failure> WriteAvifFile(const QImage& picture, const QString& path, int quality,
                                     const PictureMetadata& metadata,
                                     const LinkPolicy& links = LinkPolicy());

}  // namespace marquetta
