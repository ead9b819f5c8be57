#pragma once

#include <QImage>

namespace marquetta {

// Turns a Format_RGBA8888 picture (straight alpha, as PNG and WebP store it)
// into Format_RGB32 in place, each pixel laid over `background`, rounded to
// the nearest value.
void LayOverBackground(QImage& rgba, QRgb background);

}  // namespace marquetta
