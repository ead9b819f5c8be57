// The scan walker and splicer of keep-quality results on any bytes: they never
// crash or hang, and a splice they accept holds, as libjpeg reads it, exactly
// the source's coefficients (as libjpeg reads those) with the replaced MCUs'
// blocks in their place, and walks again from end to end. The stream of
// exact results (a recode with every value multiplied) holds the source's
// coefficients multiplied, where it is made, and is refused where a product
// is beyond baseline coding.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/export/jpeg_entropy_scan.h"
#include "core/export/jpeg_entropy_splice.h"
#include "core/export/jpeg_scan_recoder.h"
#include "core/export/jpeg_scan_scale.h"
#include "core/export/jpeg_zigzag.h"
#include "jpeg_coefficients.h"

namespace {

// Bigger frames add nothing a small one does not reach, and cost time.
constexpr std::int64_t kMaxFuzzMcus = 4096;

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A block of a few coefficients drawn from `seed`, within what baseline
// coding holds.
marquetta::McuBlocks replacementOf(std::uint32_t seed, int blocks) {
    marquetta::McuBlocks mcu(static_cast<size_t>(blocks) * 64, 0);
    for (int b = 0; b < blocks; ++b) {
        seed = seed * 1103515245u + 12345u;
        mcu[static_cast<size_t>(b) * 64] =
            static_cast<std::int16_t>(static_cast<int>(seed >> 8) % 2047 - 1023);
        for (int k = 1; k < 64; k += 1 + static_cast<int>((seed >> (k % 16)) & 7)) {
            seed = seed * 1103515245u + 12345u;
            mcu[static_cast<size_t>(b) * 64 + k] =
                static_cast<std::int16_t>(static_cast<int>(seed >> 12) % 201 - 100);
        }
    }
    return mcu;
}

// The coefficients `source` holds, with the replaced MCUs' blocks put in.
void putReplaced(testutils::JpegCoefficients& coefficients, const marquetta::JpegEntropyScan& scan,
                 const marquetta::ReplacedMcus& replaced) {
    for (const auto& [index, blocks] : replaced) {
        const int mx = static_cast<int>(index % scan.McuColumns);
        const int my = static_cast<int>(index / scan.McuColumns);
        const std::int16_t* next = blocks.data();
        for (size_t c = 0; c < scan.Components.size(); ++c) {
            auto& component = coefficients.Components[c];
            const int h = scan.Components[c].H;
            const int v = scan.Components[c].V;
            for (int j = 0; j < v; ++j) {
                for (int i = 0; i < h; ++i, next += 64) {
                    const int bx = mx * h + i;
                    const int by = my * v + j;
                    if (bx >= component.WidthInBlocks || by >= component.HeightInBlocks) continue;
                    std::copy(
                        next, next + 64,
                        &component.Blocks[(static_cast<size_t>(by) * component.WidthInBlocks + bx) *
                                          64]);
                }
            }
        }
    }
}

bool sameRows(const std::vector<marquetta::McuRowStart>& a,
              const std::vector<marquetta::McuRowStart>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const marquetta::McuRowStart& x, const marquetta::McuRowStart& y) {
                          return x.At.Byte == y.At.Byte && x.At.Bit == y.At.Bit &&
                                 std::equal(std::begin(x.Predictors), std::end(x.Predictors),
                                            std::begin(y.Predictors));
                      });
}

// True when `rows` are where decoding the scan MCU by MCU finds its rows to
// start, with the same predictors: the walk reads the data its own faster way.
bool rowsAsDecoded(const QByteArray& source, const marquetta::JpegEntropyScan& scan,
                   const std::vector<marquetta::McuRowStart>& rows) {
    marquetta::ScanBitReader reader(source, scan.HeaderEnd);
    int predictors[4] = {};
    marquetta::McuBlocks blocks;
    int restarts = 0;
    for (std::int64_t mcu = 0; mcu < std::int64_t{scan.McuColumns} * scan.McuRows; ++mcu) {
        if (scan.RestartInterval > 0 && mcu > 0 && mcu % scan.RestartInterval == 0) {
            if (!reader.restart(restarts++ % 8)) return false;
            std::fill(std::begin(predictors), std::end(predictors), 0);
        }
        if (mcu % scan.McuColumns == 0) {
            const marquetta::McuRowStart& row = rows[static_cast<size_t>(mcu / scan.McuColumns)];
            if (row.At.Byte != reader.position().Byte || row.At.Bit != reader.position().Bit ||
                !std::equal(std::begin(predictors), std::end(predictors), row.Predictors)) {
                return false;
            }
        }
        if (!marquetta::DecodeMcu(reader, scan, predictors, blocks)) return false;
    }
    return reader.atEnd();
}

// Multiplies every block of `coefficients` by `factors`; false when a
// product is beyond baseline coding.
bool multiply(testutils::JpegCoefficients& coefficients,
              const marquetta::ComponentScales& factors) {
    bool fits = true;
    for (size_t c = 0; c < coefficients.Components.size(); ++c) {
        std::vector<std::int16_t>& blocks = coefficients.Components[c].Blocks;
        for (size_t b = 0; b + 64 <= blocks.size(); b += 64) {
            for (int k = 0; k < 64; ++k) {
                const int value = blocks[b + marquetta::kNaturalOrder[k]] * factors[c][k];
                fits = fits && (k == 0 ? marquetta::IsBaselineDcValue(value)
                                       : marquetta::IsBaselineAcValue(value));
                blocks[b + marquetta::kNaturalOrder[k]] = static_cast<std::int16_t>(value);
            }
        }
    }
    return fits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray source(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    marquetta::JpegEntropyScan scan;
    QString why;
    if (!marquetta::ReadEntropyScan(source, scan, why)) return 0;
    const std::int64_t mcus = static_cast<std::int64_t>(scan.McuColumns) * scan.McuRows;
    if (mcus > kMaxFuzzMcus) return 0;
    std::vector<marquetta::McuRowStart> rows;
    if (!marquetta::WalkEntropyScan(source, scan, rows, why)) return 0;
    require(static_cast<int>(rows.size()) == scan.McuRows, "a walk missed an MCU row");
    require(rowsAsDecoded(source, scan, rows), "a walk's rows are not where decoding finds them");

    // Which MCUs to replace, and with what, from the input's last bytes.
    std::uint32_t seed = 2166136261u;
    for (std::size_t i = size > 8 ? size - 8 : 0; i < size; ++i)
        seed = (seed ^ data[i]) * 16777619u;
    marquetta::ReplacedMcus replaced;
    const std::int64_t step = 1 + static_cast<std::int64_t>(seed % 7);
    for (std::int64_t mcu = static_cast<std::int64_t>(seed >> 3) % mcus; mcu < mcus; mcu += step) {
        replaced[mcu] = replacementOf(seed + static_cast<std::uint32_t>(mcu), scan.BlocksPerMcu);
        if (replaced.size() >= 16) break;
    }

    QByteArray out = source.left(scan.HeaderEnd);
    if (!marquetta::SpliceEntropyScan(source, scan, {scan.McuColumns, rows}, replaced, out, why)) {
        return 0;
    }
    // Entered at its restart intervals instead of its rows, the splice holds
    // the same (checked below): its bytes may differ before a marker, where
    // an interval copied whole keeps the source's padding bits and one
    // coded to its end is padded with ones.
    marquetta::ScanIndex intervals;
    QByteArray byIntervals;
    if (marquetta::IndexRestartIntervals(source, scan, intervals, why)) {
        byIntervals = source.left(scan.HeaderEnd);
        require(marquetta::SpliceEntropyScan(source, scan, intervals, replaced, byIntervals, why),
                "a splice by restart intervals fails where one by rows does not");
    }

    marquetta::JpegEntropyScan again;
    require(marquetta::ReadEntropyScan(out, again, why), "a splice's headers do not read");
    require(marquetta::WalkEntropyScan(out, again, rows, why), "a splice does not walk");

    testutils::JpegCoefficients expected = testutils::readCoefficients(source);
    if (!expected.Read) return 0;
    // Coded anew symbol by symbol with its own tables, the scan holds the
    // source's coefficients, with its rows where a walk of it finds them.
    QByteArray transcoded = source.left(scan.HeaderEnd);
    std::vector<marquetta::McuRowStart> transcodedRows;
    marquetta::ScanRecoder recoder(source, scan, scan, nullptr, transcoded);
    require(recoder.codeUntil(mcus, {}, {nullptr, &transcodedRows}, why) && recoder.finish({}, why),
            "a scan that walks does not code anew with its own tables");
    const testutils::JpegCoefficients transcodedCoefficients =
        testutils::readCoefficients(transcoded);
    require(transcodedCoefficients.Read &&
                transcodedCoefficients.Components.size() == expected.Components.size(),
            "libjpeg cannot read a scan coded anew");
    for (size_t c = 0; c < expected.Components.size(); ++c) {
        require(transcodedCoefficients.Components[c].Blocks == expected.Components[c].Blocks,
                "a scan coded anew holds other coefficients than the source");
    }
    std::vector<marquetta::McuRowStart> walkedRows;
    marquetta::JpegEntropyScan transcodedScan = scan;
    require(marquetta::WalkEntropyScan(transcoded, transcodedScan, walkedRows, why) &&
                sameRows(walkedRows, transcodedRows),
            "a scan coded anew has its rows elsewhere than a walk finds them");
    putReplaced(expected, scan, replaced);
    // Coded whole with the same tables, the data holds what the splice holds
    // (a source may code a block otherwise than the encoder: ZRL before EOB).
    QByteArray recoded = source.left(scan.HeaderEnd);
    require(marquetta::RecodeEntropyScan(source, scan, scan, replaced, recoded, why),
            "a recode fails where the splice does not");
    const testutils::JpegCoefficients spliced = testutils::readCoefficients(out);
    require(spliced.Read, "libjpeg cannot read a splice");
    require(spliced.Components.size() == expected.Components.size(),
            "a splice has other components");
    for (size_t c = 0; c < spliced.Components.size(); ++c) {
        require(spliced.Components[c].Blocks == expected.Components[c].Blocks,
                "a splice holds other coefficients than the source's with the replaced blocks");
    }
    if (!byIntervals.isEmpty()) {
        const testutils::JpegCoefficients entered = testutils::readCoefficients(byIntervals);
        require(entered.Read && entered.Components.size() == expected.Components.size(),
                "libjpeg cannot read a splice by restart intervals");
        for (size_t c = 0; c < expected.Components.size(); ++c) {
            require(entered.Components[c].Blocks == expected.Components[c].Blocks,
                    "a splice by restart intervals holds other coefficients than one by rows");
        }
    }
    const testutils::JpegCoefficients recodedCoefficients = testutils::readCoefficients(recoded);
    require(recodedCoefficients.Read &&
                recodedCoefficients.Components.size() == expected.Components.size(),
            "libjpeg cannot read a recode");
    for (size_t c = 0; c < expected.Components.size(); ++c) {
        require(recodedCoefficients.Components[c].Blocks == expected.Components[c].Blocks,
                "a recode with the source's tables holds other coefficients than the splice");
    }

    // Multiplied by factors of 1 to 4, as an exact result's values are (with
    // the source's tables, which may lack a code a product needs).
    marquetta::ComponentScales factors;
    for (auto& scale : factors) {
        for (std::int32_t& factor : scale) {
            seed = seed * 1103515245u + 12345u;
            factor = 1 + static_cast<std::int32_t>((seed >> 16) % 4);
        }
    }
    testutils::JpegCoefficients multiplied = testutils::readCoefficients(source);
    const bool fits = multiply(multiplied, factors);
    putReplaced(multiplied, scan, replaced);
    QByteArray streamed = source.left(scan.HeaderEnd);
    if (!marquetta::RecodeEntropyScan(source, scan, scan, replaced, streamed, why, &factors)) {
        return 0;
    }
    require(fits, "a stream holds a product beyond baseline coding");
    const testutils::JpegCoefficients streamedCoefficients = testutils::readCoefficients(streamed);
    require(streamedCoefficients.Read &&
                streamedCoefficients.Components.size() == multiplied.Components.size(),
            "libjpeg cannot read a stream");
    for (size_t c = 0; c < multiplied.Components.size(); ++c) {
        require(streamedCoefficients.Components[c].Blocks == multiplied.Components[c].Blocks,
                "a stream holds other coefficients than the source's multiplied");
    }
    return 0;
}
