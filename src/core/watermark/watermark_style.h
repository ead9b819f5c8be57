#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/gdip/gdip_types.h"
#include "core/watermark/layout_effects.h"

namespace marquetta {

class LogoPicture;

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
    // The picture of Effects.LogoFile, decoded once beforehand
    // (LogoPicture::Load): like the texture, a named logo without it is a
    // failure of the render.
    std::shared_ptr<const LogoPicture> Logo;
};

// How the style hash takes a field of the style or of the render settings:
// under its line, or, without one, not at all, where the field changes no
// pixel a batch writes. Random placement draws the fields marked
// DrawnPerFile for each file; the hash then holds only that it is random.
template <class Struct, class T>
struct HashedField {
    T Struct::*Field;
    std::string_view HashKey = {};
    bool DrawnPerFile = false;
};

// The kinds of value the hash writes a line for.
template <class T>
inline constexpr bool kHashedKind =
    std::is_same_v<T, QString> || std::is_same_v<T, float> || std::is_same_v<T, int> ||
    std::is_same_v<T, bool> || std::is_same_v<T, ARGB> ||
    std::is_same_v<T, std::shared_ptr<const LogoPicture>>;

// The rows, in the order of the hash's lines; a line never changes once
// released, as stamp records keep the hash.
inline constexpr std::tuple kWatermarkStyleHashRows{
    HashedField<WatermarkStyle, QString>{&WatermarkStyle::WatermarkText, "text"},
    HashedField<WatermarkStyle, QString>{&WatermarkStyle::FontName, "font"},
    HashedField<WatermarkStyle, float>{&WatermarkStyle::FontSize, "font-size"},
    HashedField<WatermarkStyle, float>{&WatermarkStyle::BorderSize, "border-size"},
    HashedField<WatermarkStyle, ARGB>{&WatermarkStyle::BorderColor, "border-colour"},
    HashedField<WatermarkStyle, ARGB>{&WatermarkStyle::InnerColor, "fill-colour"},
    HashedField<WatermarkStyle, ARGB>{&WatermarkStyle::BackgroundColor, "background-colour"},
    HashedField<WatermarkStyle, std::int32_t>{&WatermarkStyle::RenderQuality, "quality"},
    HashedField<WatermarkStyle, std::int32_t>{&WatermarkStyle::RenderSmoothing, "smoothing"},
};

inline constexpr std::tuple kRenderSettingsHashRows{
    HashedField<RenderSettings, int>{&RenderSettings::OffsetX, "offset-x"},
    HashedField<RenderSettings, int>{&RenderSettings::OffsetY, "offset-y"},
    HashedField<RenderSettings, int>{&RenderSettings::Angle, "angle"},
    HashedField<RenderSettings, bool>{&RenderSettings::MousePlacement, "mouse-placement"},
    HashedField<RenderSettings, int>{&RenderSettings::HorzPlacement, "horizontal-placement", true},
    HashedField<RenderSettings, int>{&RenderSettings::VertPlacement, "vertical-placement", true},
    // Only the window's blank canvas is cleared, never a batch's picture.
    HashedField<RenderSettings, bool>{&RenderSettings::ClearBackground},
    HashedField<RenderSettings, QString>{&RenderSettings::TextureFileName, "texture"},
    // The texture is the named file's picture.
    HashedField<RenderSettings, std::shared_ptr<const QImage>>{&RenderSettings::Texture},
    // Each layout effect has its own line, from its row in kLayoutEffectFields.
    HashedField<RenderSettings, LayoutEffects>{&RenderSettings::Effects},
    // The logo's file content, while a logo is named.
    HashedField<RenderSettings, std::shared_ptr<const LogoPicture>>{&RenderSettings::Logo,
                                                                    "logo-content"},
};

namespace hash_rows_detail {

template <class Struct, class Rows>
constexpr bool RowsCoverTheStruct(const Rows& rows) {
    return std::apply(
        [](const auto&... row) {
            const auto sound = [](const auto& one) {
                using T = std::remove_cvref_t<decltype(std::declval<Struct&>().*one.Field)>;
                return kHashedKind<T> || one.HashKey.empty();
            };
            return sizeof...(row) == AggregateFieldCount<Struct>() && (sound(row) && ...);
        },
        rows);
}

}  // namespace hash_rows_detail

static_assert(hash_rows_detail::RowsCoverTheStruct<WatermarkStyle>(kWatermarkStyleHashRows),
              "every field of WatermarkStyle has its row in kWatermarkStyleHashRows");
static_assert(hash_rows_detail::RowsCoverTheStruct<RenderSettings>(kRenderSettingsHashRows),
              "every field of RenderSettings has its row in kRenderSettingsHashRows, and only "
              "kinds the hash can write have a line");

}  // namespace marquetta
