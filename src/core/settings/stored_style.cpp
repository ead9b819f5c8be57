/*
 * Builds a batch style as the window would show it after reading the settings. Each control comes
 * from the stored-value readers, with the table's start value when its key is missing. The
 * StyleKeys supply the font, cell, quality, smoothing and texture, and the layout effects come
 * from their own reader.
 */
#include "core/settings/stored_style.h"

#include "core/settings/layout_effects_settings.h"
#include "core/settings/stored_controls.h"
#include "core/settings/stored_values.h"
#include "core/settings/style_keys.h"

namespace marquetta {

namespace {

// A missing key leaves the window's control at its start value.
template <Stored Id>
int SpinEdit(const IniContent& settings) {
    // StoredSpinEdit checks the row's kind at compile time, so naming a check box or the edit
    // field here does not compile.
    const StoredControl& control = StoredSpinEdit<Id>();
    return ReadSpinEditValue(settings, control).value_or(control.StartValue);
}

template <Stored Id>
bool CheckBox(const IniContent& settings, bool previous) {
    const StoredControl& control = StoredCheckBox<Id>();
    // A missing key falls back to StartValue, which is 0, so false, for every check box row in the
    // table.
    return ReadCheckBoxValue(settings, control, previous).value_or(control.StartValue != 0);
}

template <Stored Id>
QString EditField(const IniContent& settings) {
    const StoredControl& control = StoredEditField<Id>();
    return ReadEditFieldValue(settings, control).value_or(control.StartString());
}

}  // namespace

BatchStyle StyleFromSettings(const IniContent& settings) {
    BatchStyle batch;
    WatermarkStyle& style = batch.Style;
    style.WatermarkText = EditField<Stored::EdtString>(settings);
    style.FontSize = static_cast<float>(SpinEdit<Stored::UDFontSize>(settings));
    style.BorderSize = static_cast<float>(SpinEdit<Stored::UDBorderSize>(settings));
    style.BorderColor = MakeArgb(
        SpinEdit<Stored::UDBorderAlpha>(settings), SpinEdit<Stored::UDBorderRed>(settings),
        SpinEdit<Stored::UDBorderGreen>(settings), SpinEdit<Stored::UDBorderBlue>(settings));
    style.InnerColor =
        MakeArgb(SpinEdit<Stored::UDInnerAlpha>(settings), SpinEdit<Stored::UDInnerRed>(settings),
                 SpinEdit<Stored::UDInnerGreen>(settings), SpinEdit<Stored::UDInnerBlue>(settings));
    // The background is always opaque: only its red, green and blue are stored.
    style.BackgroundColor =
        MakeArgb(255, SpinEdit<Stored::SpinEdit2>(settings), SpinEdit<Stored::SpinEdit3>(settings),
                 SpinEdit<Stored::SpinEdit4>(settings));
    const StoredStyleKeys keys = ReadStyleKeys(settings);
    const StyleKeys start;
    style.FontName = keys.FontName.value_or(QString());
    style.RenderQuality = keys.RenderQuality.value_or(start.RenderQuality);
    style.RenderSmoothing = keys.RenderSmoothing.value_or(start.RenderSmoothing);

    RenderSettings& render = batch.Settings;
    render.OffsetX = SpinEdit<Stored::SpinEdit1>(settings);
    render.OffsetY = SpinEdit<Stored::SpinEdit5>(settings);
    // The window's angle field turns anything beyond a full turn back to 0.
    const int angle = SpinEdit<Stored::SpinEdit6>(settings);
    // 370 becomes 0, while 360 and -360 are kept as they are.
    render.Angle = angle > kFullTurn || angle < -kFullTurn ? 0 : angle;
    // Each check box passes the value read before it as the fallback for a key holding no integer.
    // CheckBox1 gets false, CheckBox2 gets CheckBox1's value, and CheckBox3 gets CheckBox2's.
    // Reordering these reads changes the result.
    const bool fitToWindow = CheckBox<Stored::CheckBox1>(settings, false);
    render.MousePlacement = CheckBox<Stored::CheckBox2>(settings, fitToWindow);
    const bool textureFill = CheckBox<Stored::CheckBox3>(settings, render.MousePlacement);
    const Placement cell = keys.Cell.value_or(start.Cell);
    render.HorzPlacement = cell.Horz;
    render.VertPlacement = cell.Vert;
    render.TextureFileName = RestoreTexture(textureFill, keys.TextureFileName).FileName;
    render.Effects = ReadLayoutEffects(settings).Effects;
    return batch;
}

}  // namespace marquetta
