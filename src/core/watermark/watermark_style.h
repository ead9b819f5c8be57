#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/gdip/gdip_types.h"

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

// Layout and effects beyond the original's watermark. Every one is off by
// default, and with all of them off a render is exactly the original's, pixel
// for pixel: old settings files and callers that never set them see no change.
struct LayoutEffects {
    // Font size chosen per picture so that the drawn text's width, outline
    // included, is this percentage of the picture's width (1 to 100);
    // the offsets are then read as percentages of the picture's width and
    // height. 0 is off: the style's font size and pixel offsets hold.
    double RelativeSizePercent = 0.0;
    // Turns the text about its own centre instead of about the picture's
    // top-left corner. Placed at the centre, the centre stays where the
    // unturned text's is; placed at an edge, the turned text's box keeps to
    // that edge as the unturned box did, so it stays on the picture.
    bool RotateAboutText = false;
    // The mark repeated over the whole picture in rows and columns, the pattern
    // turned by the angle about the picture's centre (RotateAboutText has no
    // say then).
    bool Tiled = false;
    int TileGapPercent = 50;  // gap between copies, percent of the mark's size, 0..1000
    bool TileStagger = true;  // every second row shifted by half a step
    // A blurred copy of the mark under the outline and the fill.
    bool Shadow = false;
    int ShadowOffsetX = 4;  // pixels, -10000..10000
    int ShadowOffsetY = 4;
    int ShadowBlur = 4;  // radius in pixels, 0..50
    ARGB ShadowColor = 0x80000000;
    // The text holds {file}, {exif:Artist}, ... expanded per picture before
    // the render; the render itself never expands anything.
    bool ExpandVariables = false;
    // Several lines of text that, when not empty and in use, take the place
    // of the one-line text.
    bool UseMultiLineText = false;
    QString MultiLineText;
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
