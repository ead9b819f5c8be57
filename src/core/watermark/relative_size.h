#pragma once

#include <functional>

namespace marquetta {

// The em size at which the drawn text is `targetWidth` pixels wide, found from
// `drawnWidth`, the width of the text as drawn (outline included) at an em
// size. The width grows in proportion to the em size plus a constant part
// (the outline), so a few secant steps land well within a hundredth of a
// pixel. A text that draws nothing keeps `startSize`.
float EmSizeForWidth(double targetWidth, float startSize,
                     const std::function<double(float emSize)>& drawnWidth);

// An offset given in percent of a picture's side, in whole pixels.
int PercentOfSide(int percent, int side);

// Whether a relative size in percent is one the render applies (1 to 100);
// 0 is off, and anything else is reported and left out.
bool RelativeSizeApplies(double percent);

// The offset in whole percent of a picture's side that lands nearest `pixel`:
// a click on the picture sets the offsets in the unit the render reads them in.
int PercentAtPixel(int pixel, int side);

}  // namespace marquetta
