#include "core/settings/stored_controls.h"

#include <algorithm>

namespace marquetta {

namespace {

using Kind = StoredControl::Kind;

constexpr StoredControl kControls[] = {
    {"UDBorderAlpha", Kind::SpinEdit, 0, 255, 20, 255},
    {"UDBorderRed", Kind::SpinEdit, 0, 255, 1, 50},
    {"UDBorderGreen", Kind::SpinEdit, 0, 255, 1, 51},
    {"UDBorderBlue", Kind::SpinEdit, 0, 255, 1, 142},
    {"UDInnerAlpha", Kind::SpinEdit, 0, 255, 20, 255},
    {"UDInnerRed", Kind::SpinEdit, 0, 255, 1, 170},
    {"UDInnerGreen", Kind::SpinEdit, 0, 255, 1, 196},
    {"UDInnerBlue", Kind::SpinEdit, 0, 255, 1, 227},
    {"EdtString", Kind::EditField, 0, 0, 0, 0, "www.example.com"},
    {"UDFontSize", Kind::SpinEdit, 6, 1024, 1, 68},
    {"UDBorderSize", Kind::SpinEdit, 0, 50, 1, 2},
    {"SpinEdit6", Kind::SpinEdit, 0, 0, 5, 0},
    {"SpinEdit2", Kind::SpinEdit, 0, 255, 1, 255},
    {"SpinEdit3", Kind::SpinEdit, 0, 255, 1, 255},
    {"SpinEdit4", Kind::SpinEdit, 0, 255, 1, 255},
    {"CheckBox1", Kind::CheckBox},
    {"SpinEdit1", Kind::SpinEdit, 0, 0, 1, 0},
    {"SpinEdit5", Kind::SpinEdit, 0, 0, 1, 0},
    {"CheckBox2", Kind::CheckBox},
    {"CheckBox3", Kind::CheckBox},
};

}  // namespace

std::span<const StoredControl> StoredControls() {
    return kControls;
}

const StoredControl* FindStoredControl(const QString& key) {
    for (const StoredControl& control : kControls) {
        if (key == QLatin1String(control.Key)) return &control;
    }
    return nullptr;
}

int ForceIntoRange(const StoredControl& control, int value) {
    if (control.Minimum == 0 && control.Maximum == 0) return value;
    return std::clamp(value, control.Minimum, control.Maximum);
}

}  // namespace marquetta
