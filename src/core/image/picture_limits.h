#pragma once

#include <QtGlobal>

namespace marquetta {

// The largest picture the program opens, in pixels. Every decoder checks the
// dimensions a file claims against it before allocating anything.
//
// 250 megapixels covers real panoramas (a stitched 40000 × 6000 picture is
// 240 MP) while keeping memory bounded: a picture is held as 4-byte pixels, so
// one copy is at most 1 GB and its byte count stays below 2^31, the range that
// QImage and QPainter handle safely. At most three full copies are alive at
// once: the clean source picture, the stamped view, and a freshly decoded
// picture while it replaces the source (about 3 GB at the cap). The encoders
// stream a few rows at a time and add nothing of that order; a progressive
// JPEG adds libjpeg's coefficient buffers (up to 6 bytes per pixel at 4:4:4)
// while it decodes.
constexpr qint64 kMaxPicturePixels = 250'000'000;

}  // namespace marquetta
