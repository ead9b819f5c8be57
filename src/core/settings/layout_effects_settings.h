#pragma once

#include <QString>

#include "core/settings/ini_file.h"
#include "core/watermark/layout_effects.h"

namespace marquetta {

// The layout and effects are stored in a section of their own, so that a
// settings file of the original layout ("Options" only) is untouched by them
// and reads as all of them off. Each field's key, range and start value are
// its row in kLayoutEffectFields.

// A missing key, or one without a value of its kind, gives the effect's
// start value, and a number beyond its range is forced into it: a file
// without the section gives exactly LayoutEffects{}.
StoredLayoutEffects ReadLayoutEffects(const IniContent& settings);
// Every key of the section, whether on or off, in the rows' order.
void WriteLayoutEffects(IniWrites& writes, const StoredLayoutEffects& stored);

// A multi-line text on one settings line: "\" becomes "\\" and a line break
// "\n"; reading undoes it.
QString EscapeLineBreaks(const QString& text);
QString UnescapeLineBreaks(const QString& text);

}  // namespace marquetta
