#pragma once

#include <QString>

#include "core/watermark/watermark_style.h"

namespace testutils {

// The window's designed start look, drawn with a font every test machine has.
inline marquetta::WatermarkStyle designedStyle(const QString& text) {
    marquetta::WatermarkStyle style;
    style.WatermarkText = text;
    style.FontName = QStringLiteral("DejaVu Sans");
    style.FontSize = 68;
    style.BorderSize = 2;
    style.BorderColor = marquetta::MakeArgb(255, 50, 51, 142);
    style.InnerColor = marquetta::MakeArgb(255, 170, 196, 227);
    style.BackgroundColor = marquetta::MakeArgb(255, 255, 255, 255);
    return style;
}

}  // namespace testutils
