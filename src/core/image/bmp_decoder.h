#pragma once

#include <QImage>

#include "core/result.h"

namespace marquetta {

class PictureFile;

// Decodes a Windows bitmap into Format_RGB32: 1, 4 and 8 bits with a palette,
// 16 bits (5-5-5 or bit fields such as 5-6-5), 24 and 32 bits, RLE4 and RLE8,
// bottom-up or top-down. Every read is bounds-checked, the claimed size is
// checked against the file's size and kMaxPicturePixels before allocating,
// and compressed runs never write outside the picture. The failure names the
// file and the cause.
Result<QImage> decodeBmp(const PictureFile& file);

}  // namespace marquetta
