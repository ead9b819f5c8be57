#pragma once

#include "core/image/fit_size.h"
#include "core/settings/ini_file.h"

namespace marquetta {

// How results are sized: as the source (off), to fit within a width and a
// height, or with their long edge at most a length.
enum class ResizeMode { Off, FitWithin, LongEdge };

// The resize of the batch settings and the window's save. Each length is
// kept while its mode is not chosen, so that turning a mode on again finds
// it as it was.
struct ResizeChoice {
    ResizeMode Mode = ResizeMode::Off;
    int Width = 2048;
    int Height = 2048;
    int LongEdge = 2048;

    // The box the mode fits results in; off for ResizeMode::Off.
    FitBox Box() const;
    bool operator==(const ResizeChoice&) const = default;
};

// The lengths a resize accepts, in pixels.
constexpr int kMinResizeLength = 1;
constexpr int kMaxResizeLength = 100000;

// Stored in the "Options" section as "Resize" (off, fit or long-edge),
// "ResizeWidth", "ResizeHeight" and "ResizeLongEdge". A file without the keys,
// as every older one, or with a mode that is not one of those names, reads as
// off; a length beyond the range is forced into it.
ResizeChoice ReadResizeSetting(const IniContent& settings);
// Fails as IniFile's writes do.
[[nodiscard]] std::optional<Failure> WriteResizeSetting(IniFile& settings,
                                                        const ResizeChoice& choice);

}  // namespace marquetta
