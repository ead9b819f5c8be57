/*
 * Lists the parts that differ between two style snapshots, in settings-file order. The style
 * history uses the list both to tell whether a step exists at all and to tell whether two steps
 * touch the same single part.
 */
#include "core/settings/style_snapshot.h"

#include <tuple>
#include <type_traits>

namespace marquetta {

QStringList ChangedParts(const StyleSnapshot& before, const StyleSnapshot& after) {
    QStringList parts;
    for (const StoredControl& control : StoredControls()) {
        const auto index = static_cast<std::size_t>(control.Id);
        // CheckBox1 is left out by IsStyleControl, so toggling only that box gives an empty list
        // and no step.
        if (IsStyleControl(control.Id) && before.Controls[index] != after.Controls[index])
            parts << control.KeyName();
    }

    const StyleKeys& a = before.Keys;
    const StyleKeys& b = after.Keys;
    if (a.FontName != b.FontName) parts << QStringLiteral("FontName");
    if (a.Cell.Horz != b.Cell.Horz || a.Cell.Vert != b.Cell.Vert) parts << QStringLiteral("Cell");
    if (a.RenderQuality != b.RenderQuality) parts << QStringLiteral("RenderQuality");
    if (a.RenderSmoothing != b.RenderSmoothing) parts << QStringLiteral("RenderSmoothing");
    if (a.TextureFileName != b.TextureFileName) parts << QStringLiteral("TextureFile");

    // Every row of the layout fields, so that a new field is compared too.
    const auto compare = [&](const auto& row) {
        bool differs = before.Effects.Effects.*row.Field != after.Effects.Effects.*row.Field;
        // A row whose KeptValue is a null pointer has no kept value. For every other row, a change
        // in the kept value counts as a change of the row's field.
        if constexpr (!std::is_null_pointer_v<std::remove_cvref_t<decltype(row.KeptValue)>>)
            differs = differs || before.Effects.*row.KeptValue != after.Effects.*row.KeptValue;
        if (differs) parts << row.Description.KeyName();
    };
    // Applies compare to each row of the tuple in turn, each call built at compile time for that
    // row's own types.
    std::apply([&](const auto&... row) { (compare(row), ...); }, kLayoutEffectFields);
    return parts;
}

}  // namespace marquetta
