#pragma once

#include <QImage>
#include <QSize>

namespace marquetta {

// `picture` (RGB32) scaled to `size` with a Lanczos filter, as RGB32; the
// picture itself when it has that size already. Meant for shrinking: the
// filter is widened to the step, so that fine detail does not alias. Throws
// std::bad_alloc when the scaler or the result cannot be made.
QImage ResizedPicture(const QImage& picture, QSize size);

}  // namespace marquetta
