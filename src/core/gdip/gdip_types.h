#pragma once

#include <cstdint>

namespace marquetta {

// Status codes of the graphics layer, numbered as the GDI+ status values so
// that a status reads the same to anyone who knows that library.
enum Status : std::int32_t {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
    ProfileNotFound = 21,
};

using ARGB = std::uint32_t;

enum CompositingQuality : std::int32_t {
    CompositingQualityInvalid = -1,
    CompositingQualityDefault = 0,
    CompositingQualityHighSpeed = 1,
    CompositingQualityHighQuality = 2,
    CompositingQualityGammaCorrected = 3,
    CompositingQualityAssumeLinear = 4,
};

enum SmoothingMode : std::int32_t {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum FillMode : std::int32_t { FillModeAlternate = 0, FillModeWinding = 1 };

enum WrapMode : std::int32_t {
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4,
};

enum StringAlignment : std::int32_t {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

enum MatrixOrder : std::int32_t { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

enum FontStyle : std::int32_t {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

constexpr std::uint16_t LANG_NEUTRAL = 0;

// String format flags that the layout honours; the others are kept but change
// nothing.
enum StringFormatFlags : std::int32_t {
    // Lines break only where the text breaks them, never at the rectangle's
    // width; the alignment still places them in the rectangle.
    StringFormatFlagsNoWrap = 0x00001000,
};

// An integer rectangle: left, top, width, height.
struct GpRect {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// A rectangle in fractional units: left, top, width, height.
struct GpRectF {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
};

// Packs alpha, red, green and blue into one ARGB value; each component counts
// with its low 8 bits only, so 256 wraps to 0.
constexpr ARGB MakeArgb(std::uint32_t alpha, std::uint32_t red, std::uint32_t green,
                        std::uint32_t blue) {
    return ((alpha & 0xFFu) << 24) | ((red & 0xFFu) << 16) | ((green & 0xFFu) << 8) |
           (blue & 0xFFu);
}

}  // namespace marquetta
