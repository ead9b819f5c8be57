#include "core/image/fit_size.h"

#include <algorithm>

namespace marquetta {

namespace {

// a × b / c to the nearest whole number, at least 1, without overflow for
// any picture size.
int Scaled(qint64 a, qint64 b, qint64 c) {
    return static_cast<int>(std::max<qint64>(1, (2 * a * b + c) / (2 * c)));
}

}  // namespace

QSize FittedSize(QSize picture, FitBox box) {
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    if (!box.IsOn() || width <= 0 || height <= 0) return picture;
    if (width <= box.Width && height <= box.Height) return picture;
    // The side that meets the box first takes the box's size exactly; the
    // other one follows the proportions and so stays within the box.
    if (width * box.Height >= height * box.Width)
        return {box.Width, Scaled(height, box.Width, width)};
    return {Scaled(width, box.Height, height), box.Height};
}

}  // namespace marquetta
