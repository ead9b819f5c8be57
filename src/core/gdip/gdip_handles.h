#pragma once

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

#include "core/gdip/gdip_types.h"

// The drawing objects the wrappers own. They are private to the graphics layer:
// callers only ever see a wrapper and whether its handle is null.
namespace marquetta::gdip_detail {

struct GpGraphics {
    explicit GpGraphics(QImage* target) : surface(target), painter(target) {}
    QImage* surface;
    QPainter painter;
    CompositingQuality compositingQuality = CompositingQualityDefault;
    SmoothingMode smoothingMode = SmoothingModeDefault;
};

struct GpPath {
    QPainterPath path;
    FillMode fillMode = FillModeAlternate;
};

struct GpPen {
    QPen pen;
};

struct GpBrush {
    QBrush brush;
};

struct GpImage {
    QImage picture;
};

struct GpFontFamily {
    QString name;
};

struct GpStringFormat {
    std::int32_t flags = 0;
    std::uint16_t language = LANG_NEUTRAL;
    StringAlignment align = StringAlignmentNear;
    StringAlignment lineAlign = StringAlignmentNear;
};

}  // namespace marquetta::gdip_detail
