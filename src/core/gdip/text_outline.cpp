#include "core/gdip/text_outline.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <vector>

namespace marquetta::gdip_detail {

namespace {

// Share of the free space that goes before the text for near, centre and far.
qreal AlignmentShare(StringAlignment alignment) {
    switch (alignment) {
        case StringAlignmentCenter:
            return 0.5;
        case StringAlignmentFar:
            return 1.0;
        case StringAlignmentNear:
            break;
    }
    // Near, and a stored number no alignment has.
    return 0.0;
}

QFont LayoutFont(const TextBlock& block, int pixelSize) {
    QFont font(block.family);
    font.setPixelSize(pixelSize);
    font.setBold(block.style & FontStyleBold);
    font.setItalic(block.style & FontStyleItalic);
    font.setUnderline(block.style & FontStyleUnderline);
    font.setStrikeOut(block.style & FontStyleStrikeout);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferQuality));
    return font;
}

// A single-line edit cannot hold line breaks, but a text from the settings
// file can: they break lines as the user would expect.
QString WithLineSeparators(QString text) {
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// The same font at one pixel per design unit. Qt shares font engines within
// the process, and an engine's outlines at the layout size can come back
// grid-fitted once a window has asked for the same face; at the design size
// grid fitting moves nothing, so the outlines are the font's own whatever else
// the process has drawn.
QRawFont DesignSizeFont(QRawFont font) {
    const int unitsPerEm = static_cast<int>(font.unitsPerEm());
    if (unitsPerEm > 0) font.setPixelSize(unitsPerEm);
    return font;
}

}  // namespace

QPainterPath TextOutline(const QString& text, const TextBlock& block) {
    QPainterPath outline;
    if (text.isEmpty() || !(block.emSize > 0.0f) || !std::isfinite(block.emSize)) return outline;

    // Qt lays text out at whole pixel sizes; a fractional em size is laid out
    // at the nearest whole size and the outlines are scaled to the exact one.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(block.emSize)));
    const qreal scale = block.emSize / pixelSize;
    const qreal width = block.layout.Width / scale;
    const qreal height = block.layout.Height / scale;

    QTextLayout layout(WithLineSeparators(text), LayoutFont(block, pixelSize));
    QTextOption option;
    option.setUseDesignMetrics(true);
    const bool wrap = block.wrap && width > 0;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);

    std::vector<QTextLine> lines;
    qreal blockHeight = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (width > 0) line.setLineWidth(width);
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, blockHeight));
        blockHeight += line.height();
        lines.push_back(line);
    }
    layout.endLayout();

    const qreal top = (height - blockHeight) * AlignmentShare(block.lineAlign);
    for (const QTextLine& line : lines) {
        const qreal left =
            (std::max<qreal>(width, 0) - line.naturalTextWidth()) * AlignmentShare(block.align);
        const QPointF shift(left, top);
        const QList<QGlyphRun> runs = line.glyphRuns();
        for (const QGlyphRun& run : runs) {
            const QRawFont font = DesignSizeFont(run.rawFont());
            const QTransform toLayoutSize =
                QTransform::fromScale(pixelSize / font.pixelSize(), pixelSize / font.pixelSize());
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                QPainterPath glyph = toLayoutSize.map(font.pathForGlyph(glyphs[i]));
                if (glyph.isEmpty()) continue;
                glyph.translate(positions[i] + shift);
                outline.addPath(glyph);
            }
        }
    }

    QTransform place;
    place.translate(block.layout.X, block.layout.Y);
    place.scale(scale, scale);
    return place.map(outline);
}

}  // namespace marquetta::gdip_detail
