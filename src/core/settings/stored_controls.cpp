/*
 * Clamps a spin edit's value into its table range, so 300 becomes 255 for a 0..255 row.
 */
#include "core/settings/stored_controls.h"

#include <algorithm>

namespace marquetta {

int ForceIntoRange(const StoredControl& control, int value) {
    if (control.Unbounded()) return value;
    return std::clamp(value, control.Minimum, control.Maximum);
}

}  // namespace marquetta
