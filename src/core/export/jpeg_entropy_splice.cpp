/*
 * Writes a spliced copy of a scan's entropy-coded data by walking the source MCU by MCU with one
 * bit reader and one bit writer. MCUs that are not replaced and whose DC predictors agree on both
 * sides are gathered into runs of source bits, copied when the run ends. Replaced MCUs, and MCUs
 * whose predictors a replacement changed, are decoded and coded again. Each coded MCU, and the
 * first copied MCU after coded ones, is recorded and decoded back from the output once EOI is
 * written, and then the output's markers are checked.
 */
#include "core/export/jpeg_entropy_splice.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/export/jpeg_scan_recoder.h"
#include "core/export/jpeg_scan_writer.h"
#include "core/export/jpeg_walk_bits.h"
#include "core/export/jpeg_zigzag.h"

namespace marquetta {

bool SpliceEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                       const ScanIndex& index, const ReplacedMcus& replaced, QByteArray& out,
                       QString& why) {
    const qint64 columns = scan.McuColumns;
    const qint64 total = columns * scan.McuRows;
    // The index must hold one start for each Every MCUs, rounded up: 100 MCUs indexed every 16
    // need 7 starts.
    if (index.Every <= 0 ||
        static_cast<qint64>(index.Starts.size()) != (total + index.Every - 1) / index.Every) {
        why = QStringLiteral("the scan was not indexed");
        return false;
    }
    // Where the appended data begins, so the marker check reads only the spliced scan and not what
    // `out` already held.
    const qsizetype dataStart = out.size();
    ScanBitReader reader(source, scan.HeaderEnd);
    ScanBitWriter writer(out);
    writer.reserve((source.size() - scan.HeaderEnd) + (source.size() >> 6) + 64);
    // The DC predictors after the last MCU, as the source codes it and as the output codes it.
    // They part when a replaced MCU writes a different DC, and while they differ no MCU can be
    // copied, since its DC difference would decode to another value.
    int sourcePredictors[4] = {};
    int outPredictors[4] = {};
    McuBlocks blocks;
    std::vector<CheckedMcu> checked;
    // The copied run so far: source bits from runStart to the reader.
    bool inRun = false;
    // Set by each MCU coded anew and cleared by the next copied MCU, which is then recorded for
    // the check.
    bool afterCoded = false;
    ScanBitPosition runStart;
    const auto endRun = [&] {
        if (inRun) CopyScanBits(source, runStart, reader.position(), writer);
        inRun = false;
    };
    const qint64 interval = scan.RestartInterval;
    auto next = replaced.begin();
    qint64 restarts = 0;
    // The MCU whose restart marker a jump to its row's start took along.
    qint64 restartTaken = -1;
    for (qint64 mcu = 0; mcu < total; ++mcu) {
        // Before MCU k * interval comes a restart marker numbered (k - 1) mod 8. The run ends
        // before it, the output gets the same marker, and both predictor sets restart at 0. This
        // is skipped for the MCU whose marker the last jump's copied bits already hold.
        if (interval > 0 && mcu > 0 && mcu % interval == 0 && mcu != restartTaken) {
            endRun();
            if (!reader.restart(static_cast<int>(restarts % 8))) {
                why = QStringLiteral("a restart marker is missing or out of order");
                return false;
            }
            writer.marker(0xD0 + static_cast<int>(restarts % 8));
            ++restarts;
            std::fill(std::begin(sourcePredictors), std::end(sourcePredictors), 0);
            std::fill(std::begin(outPredictors), std::end(outPredictors), 0);
        }
        // `replaced` is ordered by MCU index, so one forward iterator meets each replaced MCU as
        // the loop reaches it.
        const bool replace = next != replaced.end() && next->first == mcu;
        const bool samePredictors =
            std::equal(std::begin(sourcePredictors), std::end(sourcePredictors), outPredictors);
        if (!replace && samePredictors) {
            CheckedMcu seam;
            if (!inRun) {
                runStart = reader.position();
                seam.At = writer.position();
                std::copy(std::begin(outPredictors), std::end(outPredictors),
                          std::begin(seam.Predictors));
            }
            // Decoding moves the reader past the MCU and keeps the source predictors current; the
            // blocks are kept only for a seam.
            if (!DecodeMcu(reader, scan, sourcePredictors, blocks)) {
                why = QStringLiteral("the scan's data does not decode");
                return false;
            }
            std::copy(std::begin(sourcePredictors), std::end(sourcePredictors),
                      std::begin(outPredictors));
            if (!inRun && afterCoded) {
                // The first copied MCU after coded ones: its bits must start
                // where the coded ones end.
                seam.Blocks = blocks;
                checked.push_back(std::move(seam));
            }
            inRun = true;
            afterCoded = false;
            // The stretches ahead without a replaced MCU join the run whole,
            // up to the indexed start before the next replaced MCU (or the
            // last MCU). Shifted bits cannot cross a restart marker, whose
            // padding would move; copied as they stand they can.
            const qint64 until = next != replaced.end() ? next->first : total - 1;
            // With Every 16, at MCU 3 and the next replacement at 40, target is 32: the reader
            // moves to Starts[2], the loop resumes at MCU 32, and the source bits of MCUs 3 to 31
            // join the run.
            const qint64 target = until / index.Every * index.Every;
            // A jump must skip at least one MCU. With restart markers, it is taken only while the
            // output's bit offset equals the run's source offset, so the run is copied unshifted.
            if (target > mcu + 1 && (interval == 0 || writer.position().Bit == runStart.Bit)) {
                const McuRowStart& row = index.Starts[static_cast<size_t>(target / index.Every)];
                reader.moveTo(row.At);
                std::copy(std::begin(row.Predictors), std::end(row.Predictors),
                          std::begin(sourcePredictors));
                std::copy(std::begin(row.Predictors), std::end(row.Predictors),
                          std::begin(outPredictors));
                if (interval > 0) {
                    // These are the markers before target. With interval 8 and target 32, four
                    // have passed; the one at 32 lies inside the copied bits, and the next one
                    // expected is at MCU 40.
                    restarts = target / interval;
                    restartTaken = target;
                }
                // The loop's increment then lands on target.
                mcu = target - 1;
            }
            continue;
        }
        // A replaced MCU, or one whose predictors a replacement changed: the run is flushed first,
        // so the new bits follow the copied ones.
        endRun();
        if (!DecodeMcu(reader, scan, sourcePredictors, blocks)) {
            why = QStringLiteral("the scan's data does not decode");
            return false;
        }
        CheckedMcu check;
        check.At = writer.position();
        std::copy(std::begin(outPredictors), std::end(outPredictors), std::begin(check.Predictors));
        // An MCU coded again only for its predictors keeps the source's blocks. Coded against
        // outPredictors, its DC differences decode to the source's DC values.
        check.Blocks = replace ? next->second : blocks;
        // A replacement must hold as many coefficients as the source's MCU. EncodeMcu updates
        // outPredictors and fails when a symbol has no code.
        if (check.Blocks.size() != blocks.size() ||
            !EncodeMcu(writer, scan, outPredictors, check.Blocks)) {
            why = QStringLiteral("a replaced block needs a code the source's tables lack");
            return false;
        }
        checked.push_back(std::move(check));
        afterCoded = true;
        if (replace) ++next;
    }
    endRun();
    // The reader must end at the source's data end, and every replacement must have been used; one
    // indexed at or past total would remain.
    if (!reader.atEnd() || next != replaced.end()) {
        why = QStringLiteral("the scan does not end where its MCUs do");
        return false;
    }
    writer.marker(0xD9);
    writer.finish();
    // Each recorded MCU is decoded back from its writer position with its recorded predictors and
    // compared with its blocks.
    if (!CodedMcusHold(out, scan, checked)) {
        why = QStringLiteral("the spliced data does not decode to the intended blocks");
        return false;
    }
    if (!ScanStructureHolds(out, dataStart, scan)) {
        why = QStringLiteral("the spliced data's markers do not hold together");
        return false;
    }
    return true;
}

bool RecodeEntropyScan(const QByteArray& source, const JpegEntropyScan& scan,
                       const JpegEntropyScan& coding, const ReplacedMcus& replaced, QByteArray& out,
                       QString& why, const ComponentScales* scales) {
    ScanRecoder recoder(source, scan, coding, scales, out);
    const qint64 total = static_cast<qint64>(scan.McuColumns) * scan.McuRows;
    // Every MCU of the frame is coded again through ScanRecoder before its finish step; false as
    // soon as either step fails.
    return recoder.codeUntil(total, replaced, {}, why) && recoder.finish(replaced, why);
}

}  // namespace marquetta
