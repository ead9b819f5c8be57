#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <memory>

#include "core/gdip/gdip_types.h"
#include "core/watermark/logo_arrangement.h"
#include "core/watermark/render_failure.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

class LogoPicture;
class TGPGraphics;
class TGPGraphicsPath;
class TGPPen;

// The text path's bounds as drawn, with the outline when the pen could be
// made.
QRectF TextBoundsOf(TGPGraphicsPath& path, const TGPPen& pen);

// The logo of one mark as drawn: where its parts go and the logo's picture
// at its drawn size and opacity.
struct PlacedLogo {
    MarkArrangement Arrangement;
    QImage Picture;
};

// The logo a render draws with the text, from the settings' logo fields and
// their decoded picture.
class MarkLogo {
  public:
    // A logo that is named but was not decoded, or cannot be used, is
    // reported through `failure` and left out: the text is drawn alone.
    MarkLogo(const RenderSettings& settings, FirstFailure& failure);

    bool Active() const { return picture_ != nullptr; }
    // Whether the settings name a logo, usable or not.
    bool Named() const { return named_; }

    // The logo's size by its own fields, for a text of `emSize` pixels.
    QSize Size(double emSize, int pictureWidth) const;
    // The logo's size for a width in pixels (a relative size of a logo alone).
    QSize SizeForWidth(double width) const;
    // Whether the mark holds no text beside the logo.
    bool Alone() const;

    // The text and the logo placed for a text laid out in `layout` with `textBounds`.
    MarkArrangement Arrange(QSize logoSize, const QRectF& textBounds, const QRectF& layout,
                            int horz, int vert) const;
    // The arrangement with the logo's picture; a picture that cannot be made
    // (a size beyond the cap) is reported through `failure`.
    PlacedLogo Place(const MarkArrangement& arrangement, FirstFailure& failure) const;

  private:
    const LayoutEffects& effects_;
    std::shared_ptr<const LogoPicture> picture_;
    bool named_ = false;
};

// Draws the logo with the surface's transform, then moves the text that
// follows to its place beside it: the caller draws the text afterwards.
Status DrawLogoBeforeText(TGPGraphics& graphics, const PlacedLogo& logo);

}  // namespace marquetta
