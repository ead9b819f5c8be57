#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/gdip/gdip_types.h"
#include "core/watermark/layout_effects.h"

namespace marquetta {

// The look of the watermark as captured from the window's controls.
struct WatermarkStyle {
    QString WatermarkText;
    QString FontName;
    float FontSize = 0.0f;
    float BorderSize = 0.0f;
    ARGB BorderColor = 0;
    ARGB InnerColor = 0;
    std::int32_t RenderQuality = CompositingQualityHighQuality;
    std::int32_t RenderSmoothing = SmoothingModeAntiAlias;
    ARGB BackgroundColor = 0;
};

// What the render reads at render time besides the captured style: the
// offsets, the angle, the placement and the state of the working picture.
struct RenderSettings {
    int OffsetX = 0;
    int OffsetY = 0;
    int Angle = 0;
    // Mouse placement puts the text's box at the offsets, whatever the grid says.
    bool MousePlacement = false;
    int HorzPlacement = StringAlignmentCenter;
    int VertPlacement = StringAlignmentCenter;
    // Set while the view holds a blank canvas: the render clears it first.
    bool ClearBackground = false;
    // Empty means a solid fill. The render never reads the file: it fills
    // with Texture, decoded beforehand (DecodeTextureFile, TextureCache), and
    // a name without a decoded texture is a failure of the render. The name
    // stays for messages.
    QString TextureFileName;
    std::shared_ptr<const QImage> Texture;
    LayoutEffects Effects;
};

}  // namespace marquetta
