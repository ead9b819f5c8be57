/*
 * Reads and writes the resize choice as four keys of the Options section: a mode name and the
 * three lengths. Each length is stored whatever the mode. Reading starts from ResizeChoice's
 * defaults and replaces only what the file gives. Writing stops at the first key that fails and
 * returns that failure, so the keys after it are not written.
 */
#include "core/settings/resize_setting.h"

#include <algorithm>

#include "core/settings/stored_controls.h"

namespace marquetta {

namespace {

const QString kResizeKey = QStringLiteral("Resize");
const QString kWidthKey = QStringLiteral("ResizeWidth");
const QString kHeightKey = QStringLiteral("ResizeHeight");
const QString kLongEdgeKey = QStringLiteral("ResizeLongEdge");

// Reading matches these names without regard to case. A value outside the switch falls through to
// "off".
QString ModeName(ResizeMode mode) {
    switch (mode) {
        case ResizeMode::Off:
            return QStringLiteral("off");
        case ResizeMode::FitWithin:
            return QStringLiteral("fit");
        case ResizeMode::LongEdge:
            return QStringLiteral("long-edge");
    }
    return QStringLiteral("off");
}

// `start` is the default handed to ReadInteger. Whatever comes back is clamped into 1..100000, so
// 0 becomes 1 and 250000 becomes 100000.
int Length(const IniContent& settings, const QString& key, int start) {
    return std::clamp(settings.ReadInteger(kOptionsSection, key, start), kMinResizeLength,
                      kMaxResizeLength);
}

}  // namespace

// LongEdge gives a square box with LongEdge on both sides. Off gives a default-constructed FitBox.
FitBox ResizeChoice::Box() const {
    switch (Mode) {
        case ResizeMode::Off:
            return {};
        case ResizeMode::FitWithin:
            return {Width, Height};
        case ResizeMode::LongEdge:
            return {LongEdge, LongEdge};
    }
    return {};
}

ResizeChoice ReadResizeSetting(const IniContent& settings) {
    ResizeChoice choice;
    const QString name = settings.ReadString(kOptionsSection, kResizeKey, QString()).trimmed();
    // Only fit and long-edge are tried, so an empty, unknown or "off" name leaves Mode at Off. The
    // name is trimmed first, so " FIT " matches fit.
    for (const ResizeMode mode : {ResizeMode::FitWithin, ResizeMode::LongEdge}) {
        if (name.compare(ModeName(mode), Qt::CaseInsensitive) == 0) choice.Mode = mode;
    }
    choice.Width = Length(settings, kWidthKey, choice.Width);
    choice.Height = Length(settings, kHeightKey, choice.Height);
    choice.LongEdge = Length(settings, kLongEdgeKey, choice.LongEdge);
    return choice;
}

std::optional<Failure> WriteResizeSetting(IniFile& settings, const ResizeChoice& choice) {
    if (std::optional<Failure> failure =
            settings.WriteString(kOptionsSection, kResizeKey, ModeName(choice.Mode)))
        return failure;
    if (std::optional<Failure> failure =
            settings.WriteInteger(kOptionsSection, kWidthKey, choice.Width))
        return failure;
    if (std::optional<Failure> failure =
            settings.WriteInteger(kOptionsSection, kHeightKey, choice.Height))
        return failure;
    return settings.WriteInteger(kOptionsSection, kLongEdgeKey, choice.LongEdge);
}

}  // namespace marquetta
