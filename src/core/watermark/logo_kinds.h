#pragma once

#include <array>
#include <string_view>

namespace marquetta {

// Where the logo goes: alone in the text's place, or beside the text.
enum class LogoPosition { Alone, Left, Right, Above, Below };
inline constexpr std::array<std::string_view, 5> kLogoPositionWords{"alone", "left", "right",
                                                                    "above", "below"};

// What the logo's size counts in: its height in pixels, its height in percent
// of the font's size (the em height of the text), or its width in percent of
// the picture's width.
enum class LogoSizeUnit { Pixels, TextHeight, PictureWidth };
inline constexpr std::array<std::string_view, 3> kLogoSizeUnitWords{"pixels", "text", "picture"};

inline constexpr int kLargestLogoSize = 10000;
inline constexpr int kLargestLogoGap = 10000;

}  // namespace marquetta
