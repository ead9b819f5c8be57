#pragma once

#include <QImage>
#include <QSize>

namespace marquetta {

class PictureFile;

// Decodes a JPEG file into Format_RGB32. Colour, grayscale, CMYK and YCCK
// files, baseline or progressive. A file cut short still opens: libjpeg fills
// the missing part and only warns, as other viewers do. With a valid
// `atLeast`, decodes at the smallest n/8 scale not smaller than it.
// Throws UserError.
QImage decodeJpeg(const PictureFile& file, QSize atLeast = QSize());

}  // namespace marquetta
