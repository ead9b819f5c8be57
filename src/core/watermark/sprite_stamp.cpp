/*
 * Splits a sprite once into 32-pixel blocks and keeps only the blocks that hold a pixel with
 * nonzero alpha. DrawAt then draws each kept block at the same offset from the given corner, so
 * the stamp looks like the whole sprite while skipping its empty blocks.
 */
#include "core/watermark/sprite_stamp.h"

#include <algorithm>

#include "core/gdip/gdip_graphics.h"

namespace marquetta {

namespace {

// Small enough to follow a turned line of text closely, large enough that
// drawing a block costs far more than the call that draws it.
constexpr int kBlockSize = 32;

bool HoldsAnything(const QImage& picture, const QRect& block) {
    for (int y = block.top(); y <= block.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = block.left(); x <= block.right(); ++x) {
            if (qAlpha(row[x]) != 0) return true;
        }
    }
    return false;
}

}  // namespace

SpriteStamp::SpriteStamp(const QImage& sprite) : image_(sprite) {
    // A picture without an alpha channel has no empty pixels, so its whole rect is one block; a
    // null picture gets no blocks at all.
    if (sprite.isNull() || !sprite.hasAlphaChannel()) {
        if (!sprite.isNull()) blocks_.push_back(sprite.rect());
        return;
    }
    for (int y = 0; y < sprite.height(); y += kBlockSize) {
        for (int x = 0; x < sprite.width(); x += kBlockSize) {
            // Edge blocks are clipped: a sprite 70 pixels wide gives columns at 0, 32 and 64, the
            // last one 6 wide.
            const QRect block(x, y, std::min(kBlockSize, sprite.width() - x),
                              std::min(kBlockSize, sprite.height() - y));
            if (HoldsAnything(sprite, block)) blocks_.push_back(block);
        }
    }
}

Status SpriteStamp::DrawAt(TGPGraphics& graphics, QPoint corner) const {
    if (image_.Handle() == nullptr) return image_.LastStatus();
    Status status = Ok;
    for (const QRect& block : blocks_) {
        const Status drawn =
            graphics.DrawImagePointRectI(&image_, corner.x() + block.x(), corner.y() + block.y(),
                                         block.x(), block.y(), block.width(), block.height());
        // Every block is still drawn after a failure, and the first failing status is the one
        // returned.
        if (status == Ok) status = drawn;
    }
    return status;
}

}  // namespace marquetta
