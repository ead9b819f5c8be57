/*
 * Multiplies every coefficient of consecutive MCUs in place by a factor held per component and per
 * zigzag position. Each component's H×V blocks are walked in the scan's order.
 */
#include "core/export/jpeg_scan_scale.h"

#include "core/export/jpeg_zigzag.h"

namespace marquetta {

bool ScaleMcus(const JpegEntropyScan& scan, const ComponentScales& scales, std::int16_t* blocks,
               qint64 mcus) {
    // An out-of-range product does not stop the loop; `fits` only remembers it. The int16 stores
    // may then hold values that are not to be used.
    bool fits = true;
    std::int16_t* next = blocks;
    for (qint64 mcu = 0; mcu < mcus; ++mcu) {
        for (size_t c = 0; c < scan.Components.size(); ++c) {
            const std::array<std::int32_t, 64>& scale = scales[c];
            const JpegScanComponent& comp = scan.Components[c];
            for (int b = 0; b < comp.H * comp.V; ++b, next += 64) {
                const int dc = next[0] * scale[0];
                fits = fits && IsBaselineDcValue(dc);
                next[0] = static_cast<std::int16_t>(dc);
                for (int k = 1; k < 64; ++k) {
                    // The factors are in zigzag order and the blocks in natural order, so
                    // kNaturalOrder maps zigzag position k to the block index.
                    const int at = kNaturalOrder[k];
                    const int value = next[at] * scale[k];
                    fits = fits && IsBaselineAcValue(value);
                    next[at] = static_cast<std::int16_t>(value);
                }
            }
        }
    }
    return fits;
}

}  // namespace marquetta
