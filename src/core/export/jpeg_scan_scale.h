#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>

#include "core/export/jpeg_entropy_scan.h"

namespace marquetta {

// Baseline Huffman coding holds AC values up to 10 bits: magnitudes up to
// this.
inline constexpr int kBaselineMaxAc = 1023;
inline bool IsBaselineAcValue(int value) {
    return value >= -kBaselineMaxAc && value <= kBaselineMaxAc;
}

// What each coefficient of a scan's components is multiplied by on its way
// into a result, by component in the scan's order, each in zigzag order. An
// exact result's tables are all 1, so its values are the source's
// dequantised: the source's table entries are the factors.
using ComponentScales = std::array<std::array<std::int32_t, 64>, 4>;

// Multiplies the blocks of `mcus` MCUs of `scan`, laid out as McuBlocks holds
// them one MCU after another, by `scales`. False when a product is beyond
// baseline coding (the blocks then hold nothing to use).
bool ScaleMcus(const JpegEntropyScan& scan, const ComponentScales& scales, std::int16_t* blocks,
               qint64 mcus);

}  // namespace marquetta
