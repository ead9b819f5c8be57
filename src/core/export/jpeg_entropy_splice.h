#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "core/export/jpeg_entropy_scan.h"
#include "core/export/jpeg_scan_scale.h"

namespace marquetta {

// The MCUs a splice replaces, by index in the scan (row * columns + column),
// each with its blocks as McuBlocks holds them, quantised with the result's
// tables (a keep result's are the source's).
using ReplacedMcus = std::map<qint64, McuBlocks>;

// A keep-quality result's entropy-coded data made from its source's: every
// MCU not in `replaced` keeps its bits as they stand (shifted to its new bit
// position, its 0xFF bytes stuffed again), except the one after a replaced
// run, which is coded again for its changed DC predictors; replaced MCUs are
// coded with the source's own Huffman tables; restart markers stay where the
// source has them. Appends the data and EOI to `out`. `index` says where the
// scan can be entered (WalkEntropyScan's rows, IndexRestartIntervals'
// intervals): the stretches it marks that hold no replaced MCU are copied
// without being decoded, and untouched restart intervals byte for byte.
//
// The result is checked before it is given: each MCU coded anew, and the MCU
// after each, is decoded back from `out` and compared with what it must hold.
// False, with `why`, when a replaced block needs a symbol the source's tables
// have no code for, when the source's data does not decode, or when the check
// fails; `out` then holds nothing to use. The check also reads the data's
// markers: only stuffed bytes, the restart markers in order and as many as
// the frame's MCUs need, EOI at the end.
bool SpliceEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                       const ScanIndex& index, const ReplacedMcus& replaced, QByteArray& out,
                       QString& why);

// The same result's data coded whole with the Huffman tables of `coding`
// (the source's frame and scan with tables, and table selectors, of its
// own): every MCU is decoded from the source and coded again, the replaced
// ones with their new blocks; restart markers stay where the source has them.
// For a source whose tables lack a code a replaced block needs; and, with
// `scales`, for an exact result, whose values are the source's multiplied by
// them (the replaced blocks are already the result's). Checked as
// SpliceEntropyScan checks its result: the replaced MCUs and the one after
// each run decode back, the markers hold together. Also false when a
// product is beyond baseline coding.
bool RecodeEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                       const JpegEntropyScan& coding, const ReplacedMcus& replaced, QByteArray& out,
                       QString& why, const ComponentScales* scales = nullptr);

}  // namespace marquetta
