#pragma once

#include <QString>

#include "core/watermark/layout_effects.h"

namespace marquetta {

// The lines --help gives the options of the layout effects, one option after
// another in the rows' order: each option's name, value and help from its
// row, then its range and its default.
QString LayoutEffectOptionsHelp();

// Sets each field the command line gave in `given` over `effects`.
void ApplyOverrides(LayoutEffects& effects, const LayoutEffectOverrides& given);

// The text a stored text field takes up in the settings file, which keeps no
// longer value than IniContent::MaxStringLength.
qsizetype StoredTextLength(const QString& text);

}  // namespace marquetta
