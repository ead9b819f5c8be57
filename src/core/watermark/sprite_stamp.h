#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_types.h"

namespace marquetta {

class TGPGraphics;

// A picture drawn once and stamped many times at whole pixels, such as a
// copy of a tiled mark or its shadow. A turned mark leaves most of its
// bounding box empty; the stamp remembers which blocks of it hold anything
// and draws only those, so the cost of a copy follows the mark's own pixels.
class SpriteStamp {
  public:
    explicit SpriteStamp(const QImage& sprite);

    // Draws the sprite with its top-left corner at `corner` of the surface's
    // coordinates.
    Status DrawAt(TGPGraphics& graphics, QPoint corner) const;

    const std::vector<QRect>& Blocks() const { return blocks_; }

  private:
    TGPImage image_;
    std::vector<QRect> blocks_;
};

}  // namespace marquetta
