#pragma once

#include <QByteArray>

#include "core/export/jpeg_entropy_scan.h"
#include "core/export/jpeg_entropy_splice.h"
#include "core/export/jpeg_scan_scale.h"

namespace marquetta {

// True when libjpeg decodes `result` without a warning to the coefficients it
// decodes from `source`, multiplied by `scales` where given (an exact
// result's), with the blocks of `replaced` (MCUs of `scan`, the source's
// scan) in their place. The full check of a spliced or streamed result that
// the verify option asks for: two whole decodes and a comparison of every
// block.
bool ResultHoldsIntended(const QByteArray& source, const QByteArray& result,
                         const JpegEntropyScan& scan, const ReplacedMcus& replaced,
                         const ComponentScales* scales = nullptr);

}  // namespace marquetta
