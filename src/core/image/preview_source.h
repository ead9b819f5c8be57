#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "core/image/input_formats.h"
#include "core/result.h"

namespace marquetta {

// The picture a preview of `path` is drawn from. A picture of the formats
// beyond JPEG and BMP goes, when `options` takes it, to the decoder a batch
// run uses (transparent parts over `options.Background`), since Qt reads few
// of them; everything else as DecodeThumbnailSource reads it: a JPEG at a
// reduced scale that still covers `atLeast`. Fails as they do.
Result<QImage> DecodePreviewSource(const QString& path, QSize atLeast,
                                   const PictureInputOptions& options);

// Whether DecodePreviewSource of `path` is the whole decode a batch run makes
// of it, so that a decode made for the run can stand in for it.
bool PreviewIsFullDecode(const QString& path, const PictureInputOptions& options);

}  // namespace marquetta
