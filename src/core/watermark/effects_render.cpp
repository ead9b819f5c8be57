#include "core/watermark/effects_render.h"

#include <QCoreApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "core/gdip/gdip_brush.h"
#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"
#include "core/watermark/drop_shadow.h"
#include "core/watermark/mark_logo.h"
#include "core/watermark/mark_placement.h"
#include "core/watermark/mark_sprite.h"
#include "core/watermark/relative_size.h"
#include "core/watermark/render_tools.h"
#include "core/watermark/sprite_stamp.h"
#include "core/watermark/tiled_mark.h"

namespace marquetta {

namespace {

// Effect values that make no sense are reported and their effect left out,
// so the rest of the watermark is still drawn.
struct CheckedEffects {
    bool relativeSize = false;
    bool tiled = false;
    bool shadow = false;
};

CheckedEffects CheckEffects(const LayoutEffects& effects, FirstFailure& failure) {
    CheckedEffects checked;
    const double percent = effects.RelativeSizePercent;
    if (percent != 0.0) {
        checked.relativeSize = RelativeSizeApplies(percent);
        if (!checked.relativeSize) {
            failure.Set(QCoreApplication::translate("marquetta::Render",
                                                    "The relative size %1 % is outside 1 to 100 %.")
                            .arg(percent));
        }
    }
    if (effects.Tiled) {
        checked.tiled = effects.TileGapPercent >= 0 && effects.TileGapPercent <= kLargestTileGap;
        if (!checked.tiled) {
            failure.Set(
                QCoreApplication::translate("marquetta::Render",
                                            "The gap between tiles, %1 %, is outside 0 to %2 %.")
                    .arg(effects.TileGapPercent)
                    .arg(kLargestTileGap));
        }
    }
    if (effects.Shadow) {
        const bool blurFits = effects.ShadowBlur >= 0 && effects.ShadowBlur <= kLargestShadowBlur;
        const bool offsetFits =
            ShadowOffsetFits(effects.ShadowOffsetX) && ShadowOffsetFits(effects.ShadowOffsetY);
        checked.shadow = blurFits && offsetFits;
        if (!blurFits) {
            failure.Set(
                QCoreApplication::translate("marquetta::Render",
                                            "The shadow's blur of %1 pixels is outside 0 to %2.")
                    .arg(effects.ShadowBlur)
                    .arg(kLargestShadowBlur));
        } else if (!offsetFits) {
            failure.Set(QCoreApplication::translate(
                            "marquetta::Render", "The shadow's offset %1,%2 is beyond %3 pixels.")
                            .arg(effects.ShadowOffsetX)
                            .arg(effects.ShadowOffsetY)
                            .arg(kFurthestShadow));
        }
    }
    return checked;
}

// The first failure of a sequence of steps that each go on after a failure.
Status FirstOf(Status first, Status next) {
    return first != Ok ? first : next;
}

class ShadowDrawer {
  public:
    ShadowDrawer(const LayoutEffects& effects, QSize picture)
        : offset_(effects.ShadowOffsetX, effects.ShadowOffsetY),
          blur_(effects.ShadowBlur),
          colour_(effects.ShadowColor),
          picture_(picture) {}

    // How far beyond its mark a shadow can reach.
    qreal Reach() const {
        return std::hypot(static_cast<qreal>(offset_.x()), static_cast<qreal>(offset_.y())) + blur_;
    }

    // The shadow of one placed mark. Only the part of the mark whose shadow
    // can reach the picture is drawn and blurred.
    Status DrawOne(TGPGraphics& graphics, const MarkPaint& paint, const MarkPlacement& placement,
                   const QRectF& markBounds) const {
        const QRect reachable = QRect(QPoint(0, 0), picture_)
                                    .translated(-offset_)
                                    .adjusted(-blur_, -blur_, blur_, blur_);
        const QRect area = placement.Area(markBounds) & reachable;
        if (area.isEmpty()) return Ok;
        return Stamp(graphics,
                     BlurredShadow(DrawMarkSprite(paint, placement, area), blur_, colour_),
                     {area.topLeft()});
    }

    // The shadow of a mark already drawn on a transparent picture whose
    // top-left corner goes to each of `corners`.
    Status Stamp(TGPGraphics& graphics, const QImage& shadow,
                 const std::vector<QPoint>& corners) const {
        const SpriteStamp stamp(shadow);
        Status status = Ok;
        for (const QPoint& corner : corners) {
            status =
                FirstOf(status, stamp.DrawAt(graphics, corner + offset_ - QPoint(blur_, blur_)));
        }
        return status;
    }

    // The mark drawn on a transparent picture, with its shadow under it: one
    // picture to stamp for both. `origin` is where the mark's picture lies in
    // the result's coordinates.
    QImage UnderSprite(const QImage& sprite, QPoint& origin) const {
        const QImage shadow = BlurredShadow(sprite, blur_, colour_);
        const QPoint shadowAt = offset_ - QPoint(blur_, blur_);
        const QRect both = sprite.rect() | shadow.rect().translated(shadowAt);
        QImage combined(both.size(), QImage::Format_ARGB32_Premultiplied);
        if (combined.isNull()) return combined;
        combined.fill(Qt::transparent);
        origin = -both.topLeft();
        TGPGraphics graphics(&combined);
        const TGPImage under(shadow);
        const TGPImage over(sprite);
        graphics.DrawImageI(&under, origin.x() + shadowAt.x(), origin.y() + shadowAt.y());
        graphics.DrawImageI(&over, origin.x(), origin.y());
        return combined;
    }

  private:
    QPoint offset_;
    int blur_;
    ARGB colour_;
    QSize picture_;
};

// As the plain render does, the fill is drawn even when the outline failed.
Status DrawPlacedMark(TGPGraphics& graphics, const MarkPaint& paint,
                      const MarkPlacement& placement) {
    Status status = graphics.ResetWorldTransform();
    status = FirstOf(status, placement.PrependTo(graphics));
    return FirstOf(status, DrawMarkParts(graphics, paint));
}

// The tiled mark. A mark no larger than the picture is drawn once onto a
// transparent picture (with its shadow) and stamped at every copy's place
// (whole pixels: a copy moves by less than half a pixel), which costs a copy
// of its pixels per copy. A larger mark, of which only a few copies fit, is
// drawn copy by copy, every shadow first.
Status DrawTiles(TGPGraphics& graphics, const MarkPaint& paint, const QRectF& markBounds,
                 const TileShifts& tiles, float angle, const ShadowDrawer* shadow, QSize picture) {
    const MarkPlacement turn{angle, QPointF(), QPointF()};
    const QRect area = turn.Area(markBounds);
    const qint64 areaPixels = static_cast<qint64>(area.width()) * area.height();
    const qint64 picturePixels = static_cast<qint64>(picture.width()) * picture.height();
    Status status = graphics.ResetWorldTransform();
    if (areaPixels > picturePixels) {
        if (shadow) {
            for (const QPointF& shift : tiles.Shifts) {
                const MarkPlacement copy{angle, QPointF(), shift};
                status = FirstOf(status, shadow->DrawOne(graphics, paint, copy, markBounds));
            }
        }
        for (const QPointF& shift : tiles.Shifts) {
            status = FirstOf(status, DrawPlacedMark(graphics, paint, {angle, QPointF(), shift}));
        }
        return status;
    }

    const QImage sprite = DrawMarkSprite(paint, turn, area);
    std::vector<QPoint> corners;
    corners.reserve(tiles.Shifts.size());
    for (const QPointF& shift : tiles.Shifts) {
        corners.push_back(area.topLeft() + QPoint(static_cast<int>(std::lround(shift.x())),
                                                  static_cast<int>(std::lround(shift.y()))));
    }
    // With a shadow each copy brings its own, drawn in the same stamp: the
    // shadow of a copy falls on the copies stamped after it (right of it and
    // below, for the usual offset down and to the right) under their marks.
    QPoint origin;
    const SpriteStamp stamp(shadow ? shadow->UnderSprite(sprite, origin) : sprite);
    for (const QPoint& corner : corners) {
        status = FirstOf(status, stamp.DrawAt(graphics, corner - origin));
    }
    return status;
}

// The text turned about the centre of its box. With a placement at the
// centre the centre stays; a placement at an edge keeps the turned box at that
// edge, where the unturned box was: turning about the centre alone would push
// the corners of a long text over the edge it is placed at.
MarkPlacement TurnedInPlace(const QRectF& markBounds, float angle, int horz, int vert) {
    MarkPlacement placement{angle, markBounds.center(), QPointF()};
    const QRectF turned = placement.Transform().mapRect(markBounds);
    const auto keepEdge = [](int alignment, qreal unturnedNear, qreal unturnedFar, qreal turnedNear,
                             qreal turnedFar) {
        if (alignment == StringAlignmentNear) return unturnedNear - turnedNear;
        if (alignment == StringAlignmentFar) return unturnedFar - turnedFar;
        return 0.0;
    };
    placement.Shift = QPointF(
        keepEdge(horz, markBounds.left(), markBounds.right(), turned.left(), turned.right()),
        keepEdge(vert, markBounds.top(), markBounds.bottom(), turned.top(), turned.bottom()));
    return placement;
}

}  // namespace

bool UsesLayoutEffects(const LayoutEffects& effects) {
    return effects.RelativeSizePercent != 0.0 || effects.RotateAboutText || effects.Tiled ||
           effects.Shadow;
}

std::optional<Failure> DrawWatermarkWithEffects(QImage& picture, const WatermarkStyle& style,
                                                const RenderSettings& settings) {
    if (picture.isNull()) return std::nullopt;
    FirstFailure failure;
    const CheckedEffects effects = CheckEffects(settings.Effects, failure);

    // A text sized to a share of the picture keeps to one line per line of
    // its own: wrapping at the picture's edge would undo the size.
    RenderTools tools(picture, style, settings, effects.relativeSize ? StringFormatFlagsNoWrap : 0,
                      failure);
    TGPGraphics& graphics = tools.Graphics;
    TGPGraphicsPath& path = tools.Path;
    const TGPPen& pen = tools.Pen;
    const auto quality = static_cast<CompositingQuality>(style.RenderQuality);
    const auto smoothing = static_cast<SmoothingMode>(style.RenderSmoothing);

    GpRect layout{settings.OffsetX, settings.OffsetY, picture.width() - 1, picture.height() - 1};
    float emSize = style.FontSize;
    const auto addText = [&](float size) {
        const Status reset = path.ResetPath();
        return reset != Ok ? reset
                           : path.AddPathString(
                                 style.WatermarkText, static_cast<int>(style.WatermarkText.size()),
                                 &tools.Family, FontStyleRegular, size, layout, &tools.Format);
    };
    // With a logo the mark is the logo and the text together: a relative
    // size is the width of both, and a logo alone takes that width itself.
    const MarkLogo logo(settings, failure);
    const auto arranged = [&](QSize logoSize) {
        return logo.Arrange(logoSize, TextBoundsOf(path, pen),
                            QRectF(layout.X, layout.Y, layout.Width, layout.Height), tools.Horz,
                            tools.Vert);
    };
    std::optional<QSize> logoSize;
    if (effects.relativeSize) {
        layout.X = PercentOfSide(settings.OffsetX, picture.width());
        layout.Y = PercentOfSide(settings.OffsetY, picture.height());
        const double target = settings.Effects.RelativeSizePercent / 100.0 * picture.width();
        if (logo.Active() && logo.Alone()) {
            logoSize = logo.SizeForWidth(target);
        } else {
            emSize = EmSizeForWidth(target, style.FontSize, [&](float size) {
                if (addText(size) != Ok) return 0.0;
                if (!logo.Active()) return TextBoundsOf(path, pen).width();
                return arranged(logo.Size(size, picture.width())).Bounds.width();
            });
        }
    }
    failure.Check(addText(emSize), [&] {
        return QCoreApplication::translate("marquetta::Render",
                                           "Cannot lay out the text at a size of %1 pixels.")
            .arg(emSize);
    });

    QRectF markBounds = TextBoundsOf(path, pen);
    std::optional<PlacedLogo> placedLogo;
    if (logo.Active()) {
        placedLogo =
            logo.Place(arranged(logoSize.value_or(logo.Size(emSize, picture.width()))), failure);
        markBounds = placedLogo->Arrangement.Bounds;
    }
    const TGPBrush* fill = tools.Fill();
    const MarkPaint paint{&path,   &pen,      fill,
                          quality, smoothing, placedLogo ? &*placedLogo : nullptr};
    const auto angle = static_cast<float>(settings.Angle);
    std::unique_ptr<ShadowDrawer> shadow;
    if (effects.shadow) shadow = std::make_unique<ShadowDrawer>(settings.Effects, picture.size());

    if (effects.tiled) {
        TilePattern pattern;
        pattern.MarkBounds = markBounds;
        pattern.Angle = angle;
        pattern.GapPercent = settings.Effects.TileGapPercent;
        pattern.Stagger = settings.Effects.TileStagger;
        pattern.Reach = shadow ? shadow->Reach() : 0.0;
        const TileShifts tiles = LayTiles(pattern, picture.size());
        if (tiles.TooMany) {
            failure.Set(QCoreApplication::translate(
                            "marquetta::Render",
                            "The mark is too small to tile the %1 × %2 picture: more "
                            "than %3 copies.")
                            .arg(picture.width())
                            .arg(picture.height())
                            .arg(kMostTileCopies));
        }
        failure.Check(
            DrawTiles(graphics, paint, markBounds, tiles, angle, shadow.get(), picture.size()), [] {
                return QCoreApplication::translate("marquetta::Render",
                                                   "Cannot draw the tiled mark.");
            });
        return failure.Value();
    }

    MarkPlacement placement{angle, QPointF(), QPointF()};
    if (settings.Effects.RotateAboutText)
        placement = TurnedInPlace(markBounds, angle, tools.Horz, tools.Vert);
    if (shadow) {
        failure.Check(shadow->DrawOne(graphics, paint, placement, markBounds), [] {
            return QCoreApplication::translate("marquetta::Render", "Cannot draw the shadow.");
        });
    }
    failure.Check(placement.PrependTo(graphics), [&] {
        return QCoreApplication::translate("marquetta::Render",
                                           "Cannot turn the text by %1 degrees.")
            .arg(settings.Angle);
    });
    if (placedLogo) {
        failure.Check(DrawLogoBeforeText(graphics, *placedLogo), [] {
            return QCoreApplication::translate("marquetta::Render", "Cannot draw the logo.");
        });
        if (!placedLogo->Arrangement.DrawsText) return failure.Value();
    }
    failure.Check(graphics.StrokePath(&pen, &path), [] {
        return QCoreApplication::translate("marquetta::Render", "Cannot draw the text's outline.");
    });
    if (fill != nullptr) {
        failure.Check(graphics.FillPathInterior(fill, &path), [] {
            return QCoreApplication::translate("marquetta::Render", "Cannot fill the text.");
        });
    }
    return failure.Value();
}

}  // namespace marquetta
