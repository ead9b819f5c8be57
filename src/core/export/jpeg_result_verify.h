#pragma once

#include <QByteArray>

#include "core/export/jpeg_entropy_scan.h"
#include "core/export/jpeg_entropy_splice.h"

namespace marquetta {

// True when libjpeg decodes `result` without a warning to the coefficients it
// decodes from `source`, with the blocks of `replaced` (MCUs of `scan`, the
// source's scan) in their place. The full check of a spliced result that the
// verify option asks for: two whole decodes and a comparison of every block.
bool ResultHoldsIntended(const QByteArray& source, const QByteArray& result,
                         const JpegEntropyScan& scan, const ReplacedMcus& replaced);

}  // namespace marquetta
