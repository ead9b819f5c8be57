#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/export/jpeg_entropy_scan.h"
#include "core/export/jpeg_entropy_splice.h"
#include "core/export/jpeg_scan_scale.h"
#include "core/export/jpeg_scan_writer.h"
#include "core/export/jpeg_walk_bits.h"

namespace marquetta {

// A scan's entropy-coded data coded anew as RecodeEntropyScan codes it, in
// steps: each step codes the MCUs up to where the replaced ones are known and
// notes where each MCU row it enters starts, in the source (so that an exact
// result's stream can decode the band under the mark from there rather than
// walk the whole scan beforehand) or in the result (so that a scan coded
// anew whole can be entered by its rows).
class ScanRecoder {
  public:
    // Appends to `out` the data of `source`'s `scan` coded with the tables of
    // `coding`, its values multiplied by `scales` where given. Everything
    // given must outlive the recoder.
    ScanRecoder(const QByteArray& source, const JpegEntropyScan& scan,
                const JpegEntropyScan& coding, const ComponentScales* scales, QByteArray& out);

    // Where the starts of the MCU rows a step enters go, when given: in the
    // source (with its predictors), in the result (with the result's).
    struct RowStarts {
        std::vector<McuRowStart>* InSource = nullptr;
        std::vector<McuRowStart>* InResult = nullptr;
    };

    // Codes the MCUs before `end` not coded yet, those in `replaced` from
    // their blocks, and appends to `rows` the start of each MCU row entered
    // that they do not hold yet, `end`'s own row included. False, with
    // `why`, when the data does not decode, a block needs a code the tables
    // lack, or a product is beyond baseline coding.
    bool codeUntil(qint64 end, const ReplacedMcus& replaced, RowStarts rows, QString& why);
    // Ends the data after the last MCU, once every MCU of `replaced` went
    // in, and checks it: the MCUs coded from blocks decode back, the markers
    // hold together.
    bool finish(const ReplacedMcus& replaced, QString& why);

  private:
    // Each block's tables, factors and component, in the order of an MCU's
    // blocks.
    struct BlockCoding {
        const JpegHuffmanTable* Dc;
        const JpegHuffmanTable* Ac;
        const JpegHuffmanTable* ToDc;
        const JpegHuffmanTable* ToAc;
        const std::int32_t* Scale;  // nullptr: the values as they stand
        int Component;
    };

    const QByteArray& source_;
    const JpegEntropyScan& scan_;
    const JpegEntropyScan& coding_;
    const ComponentScales* scales_;
    QByteArray& out_;
    qsizetype dataStart_;
    WalkBits bits_;
    ScanBitWriter writer_;
    std::vector<BlockCoding> blockCoding_;
    int sourcePredictors_[4] = {};
    int outPredictors_[4] = {};
    McuBlocks blocks_;
    std::vector<CheckedMcu> checked_;
    qint64 next_ = 0;       // the next MCU to code
    bool entered_ = false;  // its restart marker and row start are taken
    bool afterReplaced_ = false;
    size_t replacedCoded_ = 0;
};

}  // namespace marquetta
