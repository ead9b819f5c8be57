/*
 * Checks a result against its source by reading the quantised coefficients of both with libjpeg
 * and comparing them block by block. Each block must equal the replacement's block when its MCU is
 * replaced, and otherwise the source's, multiplied by the component's scales when given. libjpeg
 * errors jump back through setjmp and fail the check, and so does any warning. The decompress
 * objects live in a holder outside the function that calls setjmp.
 */
#include "core/export/jpeg_result_verify.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstring>

#include "core/export/jpeg_zigzag.h"

namespace marquetta {

namespace {

struct ErrorManager {
    // pub comes first, so libjpeg's error pointer can be cast back to the whole ErrorManager in
    // errorExit.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's exit on a fatal error with a jump back into compare, which then returns
// false.
void errorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are counted (num_warnings) and never printed.
void emitMessage(j_common_ptr cinfo, int level) {
    // libjpeg passes a negative level for warnings; compare rejects any read that raised one.
    if (level < 0) ++cinfo->err->num_warnings;
}

// The libjpeg objects of both reads, outside the function that calls setjmp,
// so that a longjmp never skips a destructor.
struct Reads {
    ErrorManager err{};
    jpeg_decompress_struct source{};
    jpeg_decompress_struct result{};

    // One error manager serves both reads, so a warning from either read counts.
    Reads() {
        jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.emit_message = emitMessage;
        source.err = &err.pub;
        result.err = &err.pub;
        jpeg_create_decompress(&source);
        jpeg_create_decompress(&result);
    }
    ~Reads() {
        jpeg_destroy_decompress(&source);
        jpeg_destroy_decompress(&result);
    }
    Reads(const Reads&) = delete;
    Reads& operator=(const Reads&) = delete;
};

// Reads the whole file from memory into libjpeg's coefficient arrays, one virtual block array per
// component; any error jumps to compare's setjmp.
jvirt_barray_ptr* readCoefficients(jpeg_decompress_struct& d, const QByteArray& bytes) {
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    return jpeg_read_coefficients(&d);
}

// Compares every block; holds no object with a destructor (it runs under
// setjmp).
bool compare(Reads& r, const QByteArray& source, const QByteArray& result,
             const JpegEntropyScan& scan, const ReplacedMcus& replaced,
             const ComponentScales* scales) {
    // setjmp returns nonzero only when errorExit jumps back after an error in either read.
    if (setjmp(r.err.jump)) return false;
    jvirt_barray_ptr* from = readCoefficients(r.source, source);
    jvirt_barray_ptr* to = readCoefficients(r.result, result);
    if (r.err.pub.num_warnings != 0 || r.source.num_components != r.result.num_components ||
        r.source.num_components != static_cast<int>(scan.Components.size())) {
        return false;
    }
    auto* fromCommon = reinterpret_cast<j_common_ptr>(&r.source);
    auto* toCommon = reinterpret_cast<j_common_ptr>(&r.result);
    int componentOffset = 0;
    for (int c = 0; c < r.source.num_components; ++c) {
        const jpeg_component_info& comp = r.source.comp_info[c];
        const jpeg_component_info& resultComp = r.result.comp_info[c];
        const int h = scan.Components[static_cast<size_t>(c)].H;
        const int v = scan.Components[static_cast<size_t>(c)].V;
        if (comp.width_in_blocks != resultComp.width_in_blocks ||
            comp.height_in_blocks != resultComp.height_in_blocks) {
            return false;
        }
        for (JDIMENSION by = 0; by < comp.height_in_blocks; ++by) {
            JBLOCKARRAY fromRow =
                (*fromCommon->mem->access_virt_barray)(fromCommon, from[c], by, 1, FALSE);
            JBLOCKARRAY toRow = (*toCommon->mem->access_virt_barray)(toCommon, to[c], by, 1, FALSE);
            // Block row by lies in MCU row by / v: with v = 2, rows 4 and 5 fall in MCU row 2,
            // whose first MCU is 2 * McuColumns.
            const qint64 rowStart = static_cast<qint64>(by / v) * scan.McuColumns;
            // Finds the first replacement in this MCU row; the loop below moves it forward as bx
            // crosses MCU columns.
            auto next = replaced.lower_bound(rowStart);
            for (JDIMENSION bx = 0; bx < comp.width_in_blocks; ++bx) {
                const qint64 mcu = rowStart + bx / h;
                while (next != replaced.end() && next->first < mcu) ++next;
                const JCOEF* expected = fromRow[0][bx];
                JBLOCK scaled;
                if (scales != nullptr) {
                    const auto& scale = (*scales)[static_cast<size_t>(c)];
                    // Scales are listed in zigzag order, so kNaturalOrder maps each to its
                    // coefficient's natural position; the product is narrowed to JCOEF.
                    for (int k = 0; k < DCTSIZE2; ++k) {
                        scaled[kNaturalOrder[k]] =
                            static_cast<JCOEF>(expected[kNaturalOrder[k]] * scale[k]);
                    }
                    expected = scaled;
                }
                if (next != replaced.end() && next->first == mcu) {
                    // A replaced MCU's blocks for this component start at componentOffset, row by
                    // row within the MCU. With h = v = 2 on the first component, by = 3 and bx = 5
                    // give block 3, 192 coefficients in.
                    expected =
                        next->second.data() + componentOffset +
                        ((static_cast<int>(by) % v) * h + static_cast<int>(bx) % h) * DCTSIZE2;
                }
                if (std::memcmp(expected, toRow[0][bx], sizeof(JBLOCK)) != 0) return false;
            }
        }
        // McuBlocks holds each component's h * v blocks after those of the components before it.
        componentOffset += h * v * DCTSIZE2;
    }
    return true;
}

}  // namespace

bool ResultHoldsIntended(const QByteArray& source, const QByteArray& result,
                         const JpegEntropyScan& scan, const ReplacedMcus& replaced,
                         const ComponentScales* scales) {
    // Built here so its destructor releases both libjpeg objects whether compare returns normally
    // or after a jump.
    Reads reads;
    return compare(reads, source, result, scan, replaced, scales);
}

}  // namespace marquetta
