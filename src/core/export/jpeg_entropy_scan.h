#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/export/jpeg_huffman_table.h"
#include "core/export/jpeg_walk_bits.h"

namespace marquetta {

// The entropy-coded data of a sequential, Huffman-coded 8-bit JPEG of one
// interleaved scan (or one component), read straight from the file's bytes:
// where each MCU's bits begin, what its blocks hold, and how its tables code
// them. What the splice of a keep-quality result walks and copies.

struct JpegScanComponent {
    int Id = 0;
    int H = 1;
    int V = 1;
    int QuantTable = 0;
    int DcTable = 0;
    int AcTable = 0;
};

// What the frame and its one scan say.
struct JpegEntropyScan {
    int Width = 0;
    int Height = 0;
    std::vector<JpegScanComponent> Components;
    int McuColumns = 0;
    int McuRows = 0;
    int BlocksPerMcu = 0;
    int RestartInterval = 0;  // MCUs per interval; 0: no restart markers
    JpegHuffmanTable Dc[4];
    JpegHuffmanTable Ac[4];
    qsizetype HeaderEnd = 0;  // the first byte after the SOS segment
    qsizetype DataEnd = 0;    // the EOI marker, once the scan was walked
};

// Reads the headers of `file` up to its scan. False, with `why`, when the
// file is not a sequential Huffman JPEG of 8-bit samples with every component
// in one scan (or of one component), or its headers do not hold together.
bool ReadEntropyScan(const QByteArray& file, JpegEntropyScan& scan, QString& why);

// True when every Huffman table the scan uses has a code for every symbol a
// block of 8-bit samples can need: DC sizes 0 to 11; AC runs 0 to 15 with
// sizes 1 to 10, end of block and sixteen zeros. The standard tables do;
// tables fitted to one picture lack the symbols it did not use, which a
// block drawn on may need.
bool ScanCodesEverySymbol(const JpegEntropyScan& scan);

// One MCU's blocks, quantised, in natural (row by row) order, component by
// component and each component's blocks row by row.
using McuBlocks = std::vector<std::int16_t>;

// Decodes the MCU at the reader's position, with `predictors` (one per
// component) the DC values before it; updates them. False on bad data.
bool DecodeMcu(ScanBitReader& reader, const JpegEntropyScan& scan, int (&predictors)[4],
               McuBlocks& blocks);

// Where MCU rows begin in a scan, and the DC predictors there.
struct McuRowStart {
    ScanBitPosition At;
    int Predictors[4] = {};
};

// Where a scan can be entered without decoding what comes before: MCU
// Every * k starts at Starts[k], with those predictors. The walk gives the
// MCU rows' starts; restart markers give the intervals' starts.
struct ScanIndex {
    qint64 Every = 0;
    std::vector<McuRowStart> Starts;
};

// Decodes the MCUs [first, last] of the scan, from the start `index` gives
// before them, and appends their blocks to `blocks`, MCU by MCU. With `after`,
// also says where the MCU after `last` starts (past its restart marker, if
// one comes before it) and the predictors there, as a walk notes a row's
// start. False on bad data.
bool DecodeMcus(const QByteArray& file, const JpegEntropyScan& scan, const ScanIndex& index,
                qint64 first, qint64 last, std::vector<std::int16_t>& blocks,
                McuRowStart* after = nullptr);

// Finds where each restart interval of the scan starts from its markers
// alone, without decoding: every 0xFF of the data must be stuffed or a
// restart marker in order, as many as the frame's MCUs need, and EOI must
// end the data. Fills `index` (one start an interval, predictors 0) and
// scan.DataEnd. False, with `why`, for a scan without restart markers or
// one whose markers do not hold together.
bool IndexRestartIntervals(const QByteArray& file, JpegEntropyScan& scan, ScanIndex& index,
                           QString& why);

// Walks the whole scan: every MCU decoded, restart markers checked in order,
// EOI at the end. Fills `rows` (one per MCU row, the predictors those in
// effect for the row's first MCU, after a restart's reset) and
// scan.DataEnd. False, with `why`, when the data does not hold together.
bool WalkEntropyScan(const QByteArray& file, JpegEntropyScan& scan, std::vector<McuRowStart>& rows,
                     QString& why);

}  // namespace marquetta
