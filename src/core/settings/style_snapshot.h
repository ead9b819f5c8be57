#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "core/settings/stored_controls.h"
#include "core/settings/style_keys.h"
#include "core/watermark/layout_effects.h"

namespace marquetta {

// One stored control's value: a spin edit's number, a check box's 1 or 0, or
// an edit field's text.
struct ControlValue {
    int Number = 0;
    QString Text;
    bool operator==(const ControlValue&) const = default;
};

// The whole style as the window's controls set it at one moment, the same
// values a style file keeps: what undo and redo go back and forth between.
// The picture is no part of it.
struct StyleSnapshot {
    std::array<ControlValue, kStoredControlCount> Controls{};
    StyleKeys Keys;
    StoredLayoutEffects Effects;
};

// "Fit to Window" is how the view shows the picture, not how the mark looks:
// the settings file keeps it, a style step does not.
constexpr bool IsStyleControl(Stored id) {
    return id != Stored::CheckBox1;
}

// What differs between two snapshots, one name for each part in the settings
// file's order: a stored control's key, then "FontName", "Cell",
// "RenderQuality", "RenderSmoothing", "TextureFile", then the layout fields'
// keys (a switched field's kept value counts as its field). Empty when both
// are the same style.
QStringList ChangedParts(const StyleSnapshot& before, const StyleSnapshot& after);

}  // namespace marquetta
