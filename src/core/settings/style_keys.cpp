/*
 * Reads and writes the style values kept under their own keys in the options section, and turns
 * what was read into the window's starting font and texture. Reading gives nothing for a key that
 * is absent or out of range, so callers keep their own defaults. Writing puts every key each time.
 */
#include "core/settings/style_keys.h"

#include <QFileInfo>

#include "core/settings/render_tags.h"
#include "core/settings/stored_controls.h"
#include "core/watermark/font_list.h"

namespace marquetta {

namespace {

const QString kFontNameKey = QStringLiteral("FontName");
const QString kHorzPlacementKey = QStringLiteral("HorzPlacement");
const QString kVertPlacementKey = QStringLiteral("VertPlacement");
const QString kRenderQualityKey = QStringLiteral("RenderQuality");
const QString kRenderSmoothingKey = QStringLiteral("RenderSmoothing");
const QString kTextureFileKey = QStringLiteral("TextureFile");

// An integer of `first`..`last` under the key, or nothing.
std::optional<int> ReadChoice(const IniContent& settings, const QString& key, int first, int last) {
    // The default first - 1 lies outside the range, so a missing key reads as nothing, just as an
    // out-of-range value does: for 0..2, a missing key reads as -1 and is rejected.
    const int value = settings.ReadInteger(kOptionsSection, key, first - 1);
    if (value < first || value > last) return std::nullopt;
    return value;
}

std::optional<QString> ReadText(const IniContent& settings, const QString& key) {
    // Existence is checked first because the read alone cannot tell a missing key from an empty
    // stored text, and an empty texture name means a solid fill.
    if (!settings.ValueExists(kOptionsSection, key)) return std::nullopt;
    return settings.ReadString(kOptionsSection, key, QString());
}

}  // namespace

StoredStyleKeys ReadStyleKeys(const IniContent& settings) {
    StoredStyleKeys stored;
    stored.FontName = ReadText(settings, kFontNameKey);
    const auto horz =
        ReadChoice(settings, kHorzPlacementKey, StringAlignmentNear, StringAlignmentFar);
    const auto vert =
        ReadChoice(settings, kVertPlacementKey, StringAlignmentNear, StringAlignmentFar);
    // A cell needs both halves: half a stored cell is no cell the user chose.
    if (horz && vert) stored.Cell = Placement{*horz, *vert};
    // Tags 1..3 map to quality values, and a 0 or a 4 leaves the quality unset; smoothing below
    // works the same way.
    if (const auto tag = ReadChoice(settings, kRenderQualityKey, 1, 3))
        stored.RenderQuality = CompositingQualityFromTag(*tag);
    if (const auto tag = ReadChoice(settings, kRenderSmoothingKey, 1, 3))
        stored.RenderSmoothing = SmoothingModeFromTag(*tag);
    stored.TextureFileName = ReadText(settings, kTextureFileKey);
    return stored;
}

void WriteStyleKeys(IniWrites& settings, const StyleKeys& keys) {
    settings.WriteString(kOptionsSection, kFontNameKey, keys.FontName);
    settings.WriteInteger(kOptionsSection, kHorzPlacementKey, keys.Cell.Horz);
    settings.WriteInteger(kOptionsSection, kVertPlacementKey, keys.Cell.Vert);
    settings.WriteInteger(kOptionsSection, kRenderQualityKey,
                          TagOfCompositingQuality(keys.RenderQuality));
    settings.WriteInteger(kOptionsSection, kRenderSmoothingKey,
                          TagOfSmoothingMode(keys.RenderSmoothing));
    settings.WriteString(kOptionsSection, kTextureFileKey, keys.TextureFileName);
}

QString StartFontName(const QStringList& names, const std::optional<QString>& stored) {
    // A missing or empty stored name skips the search. A stored "DejaVu Sans" matches a list entry
    // "dejavu sans", and the list's own spelling is what is returned.
    if (stored && !stored->isEmpty()) {
        for (const QString& name : names)
            if (name.compare(*stored, Qt::CaseInsensitive) == 0) return name;
    }
    return PreferredFontName(names);
}

RestoredTexture RestoreTexture(bool checked, const std::optional<QString>& storedFileName) {
    // Without the key, or with the box unchecked, the box stays as read and the fill is solid.
    if (!storedFileName || !checked) return {checked, QString()};
    // A checked box with an empty stored name stays checked with a solid fill.
    if (storedFileName->isEmpty()) return {true, QString()};
    const QFileInfo texture(*storedFileName);
    // A path that is gone, is a directory or cannot be read unchecks the box.
    if (!texture.isFile() || !texture.isReadable()) return {false, QString()};
    return {true, *storedFileName};
}

}  // namespace marquetta
