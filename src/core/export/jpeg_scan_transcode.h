#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "core/export/jpeg_entropy_scan.h"

namespace marquetta {

// True when every Huffman table the scan uses has a code for every symbol a
// block of 8-bit samples can need: DC sizes 0 to 11; AC runs 0 to 15 with
// sizes 1 to 10, end of block and sixteen zeros. The standard tables do;
// tables fitted to one picture lack the symbols it did not use, which a
// block drawn on may need.
bool ScanCodesEverySymbol(const JpegEntropyScan& scan);

// Codes the scan's data anew with the Huffman tables of `coding` (the same
// frame and scan with tables of its own): every symbol and its extra bits
// are carried over, restart markers stay where the source has them.
// Appends the data and EOI to `out` and fills `rows` with where each MCU
// row starts in `out` and the DC predictors there. False, with `why`, when
// the source's data does not decode or a table of `coding` lacks a code.
bool TranscodeEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                          const JpegEntropyScan& coding, QByteArray& out,
                          std::vector<McuRowStart>& rows, QString& why);

}  // namespace marquetta
