#pragma once

#include <QImage>
#include <QString>

#include "core/image/fit_size.h"
#include "core/image/input_formats.h"
#include "core/image/picture_metadata.h"
#include "core/result.h"

namespace marquetta {

// `picture` shrunk to fit within `box` (FittedSize, ResizedPicture); the
// picture itself when it fits already or the box is off.
QImage FittedPicture(const QImage& picture, FitBox box);

// LoadDecodedPicture for `options.Fit` on: the upright picture shrunk to fit
// within the box, its metadata and damage as the whole decode gives them. A
// JPEG is decoded at the smallest n/8 scale that still covers the fitted
// size, then filtered down to it, which costs a fraction of a whole decode;
// a JPEG that fits already is decoded whole, to the very pixels of
// LoadDecodedPicture without a box. Fails as LoadDecodedPicture does.
Result<DecodedPicture> LoadFittedPicture(const QString& path, const PictureInputOptions& options);

// True when `source` is a JPEG too large for `box` as it stands upright: its
// result is made from fewer pixels than the file holds. False for any other
// file, for a header that cannot be read (the stamp then names the fault)
// and while the box is off.
bool JpegSourceShrinks(const QString& source, FitBox box);

}  // namespace marquetta
