#pragma once

#include <QSize>

namespace marquetta {

// The box a result is made to fit in: "fit within W × H pixels", and "long
// edge N pixels" as the box N × N. Off while either side is 0.
struct FitBox {
    int Width = 0;
    int Height = 0;

    bool IsOn() const { return Width > 0 && Height > 0; }
    bool operator==(const FitBox&) const = default;
};

// The size `picture` takes to fit within `box`, its proportions kept and
// rounded to the nearest pixel, never below one pixel a side. A picture that
// already fits, and every picture while the box is off, keeps its size:
// a result is never enlarged.
QSize FittedSize(QSize picture, FitBox box);

}  // namespace marquetta
