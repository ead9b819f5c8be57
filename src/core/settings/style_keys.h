#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/gdip/gdip_types.h"
#include "core/settings/ini_file.h"
#include "core/watermark/random_placement.h"

namespace marquetta {

// The style values that live outside the stored controls: the font, the
// placement cell, the render quality and smoothing, and the texture. They are
// kept under their own keys in the "Options" section, after the controls'
// keys and "Path":
//
//   FontName=DejaVu Sans      the font list's entry
//   HorzPlacement=0..2        left, centre, right
//   VertPlacement=0..2        top, centre, bottom
//   RenderQuality=1..3        low, medium, high (the menu's order)
//   RenderSmoothing=1..3      none, antialias, high
//   TextureFile=/p/t.jpg      the texture picture; empty for a solid fill
//
// A file that does not hold a key leaves its value as the window starts it,
// so a file written before these keys existed reads exactly as it always did.
struct StyleKeys {
    QString FontName;
    Placement Cell;
    std::int32_t RenderQuality = CompositingQualityHighQuality;
    std::int32_t RenderSmoothing = SmoothingModeAntiAlias;
    QString TextureFileName;
};

// What a file holds of the keys above; nothing where a key is missing or its
// value is not one the window offers (a placement beyond 0..2, a quality tag
// beyond 1..3). TextureFileName may be an empty text: the fill was solid.
struct StoredStyleKeys {
    std::optional<QString> FontName;
    std::optional<Placement> Cell;
    std::optional<std::int32_t> RenderQuality;
    std::optional<std::int32_t> RenderSmoothing;
    std::optional<QString> TextureFileName;
};

StoredStyleKeys ReadStyleKeys(const IniContent& settings);

// Writes every key above. The window's close writes them after its controls;
// any file that keeps a whole style (a style file) writes them the same way.
void WriteStyleKeys(IniWrites& settings, const StyleKeys& keys);

// The font to select among `names` (the window's font list): the stored name
// when the list holds it (found without regard to case), else the list's
// preferred entry (PreferredFontName).
QString StartFontName(const QStringList& names, const std::optional<QString>& stored);

// "Use texture fill" and the texture as a settings file gives them back.
struct RestoredTexture {
    bool Checked = false;
    QString FileName;  // empty: a solid fill
};

// `checked` is the box as the stored controls gave it. A file without the
// texture key leaves the box as read and the fill solid, as the window always
// did. With the key, the box comes back as it was with its texture; a texture
// that is no longer a readable file comes back unchecked with the solid fill,
// so the box never claims a fill the picture does not get.
RestoredTexture RestoreTexture(bool checked, const std::optional<QString>& storedFileName);

}  // namespace marquetta
