#include "core/export/jpeg_block_stamp.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QImage>
#include <QRect>
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/export/jpeg_entropy_scan.h"
#include "core/export/jpeg_entropy_splice.h"
#include "core/export/jpeg_result_verify.h"
#include "core/export/jpeg_scan_recoder.h"
#include "core/export/jpeg_scan_scale.h"
#include "core/export/jpeg_scan_writer.h"
#include "core/export/jpeg_splice_header.h"
#include "core/export/jpeg_zigzag.h"
#include "core/image/exif_orientation.h"
#include "core/image/input_formats.h"
#include "core/image/jpeg_metadata_markers.h"
#include "core/image/jpeg_scan_limit.h"
#include "core/image/picture_file.h"
#include "core/image/picture_writers.h"
#include "core/image/safe_replace.h"
#include "core/native_path.h"
#include "core/watermark/render_watermark.h"

namespace marquetta {

namespace {

// Baseline Huffman coding holds AC magnitudes up to kBaselineMaxAc and DC
// values from kBaselineMinDc to kBaselineMaxDc. Tested as one comparison per
// coefficient:
// value + kRangeOffset[k], taken unsigned, must not exceed kRangeSpan[k]
// (index 0 is the DC value, the rest are AC).
constexpr auto kRangeOffset = [] {
    std::array<int, DCTSIZE2> offset{};
    offset.fill(kBaselineMaxAc);
    offset[0] = -kBaselineMinDc;
    return offset;
}();
constexpr auto kRangeSpan = [] {
    std::array<unsigned, DCTSIZE2> span{};
    span.fill(2 * kBaselineMaxAc);
    span[0] = kBaselineMaxDc - kBaselineMinDc;
    return span;
}();

// libjpeg-turbo's forward DCT divides by eight times a table entry taken as a
// 16-bit number: above this the divisor wraps (8192 wraps to 0). libjpeg's
// table API allows up to 32767, but no entry it makes from a quality comes
// near this.
constexpr int kMaxEncoderEntry = 0xFFFF >> 3;

// A mark whose band takes more than this share of the picture's MCUs is
// re-encoded instead: the band is decoded, drawn and encoded as a re-encode
// does the whole picture, on top of reading and writing every coefficient.
// Measured on a 24 MP photo, a band of a third cost about 1.2 times the
// re-encode's CPU time, of two thirds 1.4 to 1.5 times; a mark drawn with
// layout effects has the whole picture for its band.
struct Share {
    qint64 Numerator;
    qint64 Denominator;
};
constexpr Share kMostOfThePicture{1, 2};

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are counted (num_warnings) and never printed.
void emitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) ++cinfo->err->num_warnings;
}

// What an exact result multiplies a coefficient under the table entry
// `entry` by. With an entry above 1024 any nonzero coefficient is too large,
// DC or AC; clamped to 1025 it still is, and the value fits the 16-bit
// multiply. An entry of 0 gives 0, as the decoder's multiply does; with every
// value in baseline range, the inverse DCT's shortcut for a block without
// that coefficient gives the pixels of the full path the source takes.
int exactScale(int entry) {
    return std::min(entry, kBaselineMaxDc + 2);
}

int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// One encoded JPEG in memory, as jpeg_mem_dest hands it out.
struct MemoryJpeg {
    unsigned char* data = nullptr;
    unsigned long size = 0;

    void reset() {
        std::free(data);
        data = nullptr;
        size = 0;
    }
};

}  // namespace

// The libjpeg objects live here, outside the functions that call setjmp, so
// that a longjmp never skips a destructor; the destructor frees them all.
struct JpegBlockState {
    QString path;
    JpegResults mode = JpegResults::Exact;
    JpegBlockStampPolicy policy;
    QString fallback;
    PictureMetadata metadata;
    QByteArray bytes;
    ErrorManager err{};

    jpeg_decompress_struct source{};
    jvirt_barray_ptr* coefficients = nullptr;

    // The pass that turns the source's coefficients into the result's and
    // checks their range. For a sequential source it follows the decoder:
    // a row of blocks is taken as soon as the decoder moves past it, while it
    // is still in the cache, instead of in a second pass over the picture.
    bool fits = true;
    bool decoderWentBack = false;  // or the arrays are not one per component
    bool componentWithoutScan = false;
    // Keep hands the encoder 1 where a source's table holds 0 (the encoder
    // divides by its entries). A block with only zeros under that entry
    // decodes the same under either. A nonzero coefficient there would now
    // show; taken out, it still changes the decode: the decoder's inverse DCT
    // takes a shortcut for a block without it, and on the unchecked values a
    // keep result copies (a DC of -242 times 127, say) the shortcut and the
    // full path overflow differently. Such a source gives way.
    bool codedUnderZeroEntry = false;
    int decodedArrays = 0;
    jvirt_barray_ptr decodedArray[MAX_COMPONENTS]{};
    JDIMENSION fittedRows[MAX_COMPONENTS]{};
    decltype(jpeg_memory_mgr::request_virt_barray) libraryRequest = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) libraryAccess = nullptr;
    // The tables the result is written with, by table slot.
    UINT16 outputTables[NUM_QUANT_TBLS][DCTSIZE2]{};
    bool hasTable[NUM_QUANT_TBLS]{};

    int width = 0;
    int height = 0;
    int mcuWidth = 8;
    int mcuHeight = 8;

    // A result of a sequential Huffman source is made from its entropy-coded
    // data (see JpegBlockStampPolicy::SpliceScan): its coefficients are not
    // read; its restart markers (one at least every MCU row), or else a walk
    // of its scan, say where the scan can be entered, and the band under the
    // mark is decoded from there. A keep-quality result is spliced when it is
    // written; an exact one is streamed while the stamp goes down the band
    // and finished when it is done (see streamTo, streamScan).
    bool splicing = false;
    JpegBlockCoding lastCoding = JpegBlockCoding::Coefficients;
    // The file the splice reads its scan from: the source's bytes, or, where
    // the source's Huffman tables lack codes a drawn block may need, the
    // source's scan coded whole with tables of its own (recodedFirst).
    QByteArray scanBytes;
    bool recodedFirst = false;
    JpegEntropyScan scan;
    ScanIndex scanIndex;
    // The band's clean blocks, decoded from the scan (at the result's tables:
    // an exact result's multiplied by `scales`): MCU by MCU, row by row, each
    // MCU's blocks as McuBlocks holds them.
    std::vector<JCOEF> bandBlocks;
    // For an exact result made from the scan: the source's table entries by
    // component, which the result's values are the source's multiplied by;
    // the scan with the result's Huffman tables and selectors; the result's
    // entropy-coded data, up to and with EOI once it is made; and, while it
    // is being made, what makes it.
    ComponentScales scales{};
    JpegEntropyScan streamCoding;
    QByteArray streamedScan;
    std::optional<ScanRecoder> recoder;

    // The strip of the band under the mark being stamped, in whole MCUs,
    // what was drawn on it and the MCUs it changed; every MCU changed so far.
    QRect bandMcus;
    QImage clean;
    QImage stamped;
    std::vector<QPoint> stripMcus;
    std::vector<QPoint> changedMcus;
    std::vector<JCOEF> takenBlocks;  // the stamped blocks of changedMcus

    jpeg_compress_struct bandEncoder{};
    jpeg_decompress_struct bandDecoder{};
    MemoryJpeg cleanBand;
    MemoryJpeg stampedBand;

    JpegBlockState() {
        jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.emit_message = emitMessage;
        err.message[0] = '\0';
    }
    ~JpegBlockState() {
        jpeg_destroy_compress(&bandEncoder);
        jpeg_destroy_decompress(&bandDecoder);
        jpeg_destroy_decompress(&source);
        cleanBand.reset();
        stampedBand.reset();
    }
    JpegBlockState(const JpegBlockState&) = delete;
    JpegBlockState& operator=(const JpegBlockState&) = delete;

    QString libraryMessage() const { return QString::fromLocal8Bit(err.message); }
};

namespace {

using Impl = JpegBlockState;

// Only the functions below call setjmp; they hold no object with a destructor.

bool readSourceHeader(Impl& s) {
    if (setjmp(s.err.jump)) return false;
    s.source.err = &s.err.pub;
    jpeg_create_decompress(&s.source);
    jpeg_mem_src(&s.source, reinterpret_cast<const unsigned char*>(s.bytes.constData()),
                 static_cast<unsigned long>(s.bytes.size()));
    KeepJpegMetadataMarkers(&s.source, JpegMetadataMarkers::All);
    jpeg_read_header(&s.source, TRUE);
    return true;
}

// True when every coefficient of `count` blocks fits baseline coding once
// multiplied by `scale`; the blocks are changed in place when `dequantise`.
// Written so that the compiler turns the inner loops into vector code (16-bit
// multiplies over whole blocks): they run over every block of the picture.
bool fitBlocks(JBLOCKROW blocks, JDIMENSION count, const JCOEF (&scale)[DCTSIZE2],
               bool dequantise) {
    unsigned outside = 0;
    for (JDIMENSION b = 0; b < count; ++b) {
        JCOEF* block = blocks[b];
        if (dequantise) {
            for (int k = 0; k < DCTSIZE2; ++k) {
                const int value = block[k] * scale[k];
                outside |= static_cast<unsigned>(value + kRangeOffset[k]) > kRangeSpan[k];
                block[k] = static_cast<JCOEF>(value);
            }
        } else {
            for (int k = 0; k < DCTSIZE2; ++k) {
                outside |= static_cast<unsigned>(block[k] + kRangeOffset[k]) > kRangeSpan[k];
            }
        }
    }
    return outside == 0;
}

// True when one of `count` blocks holds a nonzero coefficient where its
// table's entry is 0.
bool codedUnderZeroEntry(JBLOCKROW blocks, JDIMENSION count, const UINT16 (&entries)[DCTSIZE2]) {
    for (JDIMENSION b = 0; b < count; ++b) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (entries[k] == 0 && blocks[b][k] != 0) return true;
        }
    }
    return false;
}

// Turns rows [first, end) of component `c`'s blocks into the result's
// coefficients (dequantised for Exact) and checks that baseline coding can
// hold every one; s.fits turns false when one cannot be held. Notes a kept
// coefficient under a table entry of 0 (see codedUnderZeroEntry in the state).
void fitRows(Impl& s, int c, JDIMENSION first, JDIMENSION end) {
    const jpeg_component_info* comp = &s.source.comp_info[c];
    end = std::min(end, comp->height_in_blocks);
    if (first >= end) return;
    if (comp->quant_table == nullptr) {
        // No scan of the file held this component (a file cut short, or one
        // that ends before its last scans): it has no table to scale by.
        s.componentWithoutScan = true;
        return;
    }
    const bool dequantise = s.mode == JpegResults::Exact;
    JCOEF scale[DCTSIZE2];
    bool zeroEntry = false;
    for (int k = 0; k < DCTSIZE2; ++k) {
        const int entry = comp->quant_table->quantval[k];
        scale[k] = static_cast<JCOEF>(dequantise ? exactScale(entry) : 1);
        zeroEntry = zeroEntry || entry == 0;
    }
    const bool checkZeroEntries = !dequantise && zeroEntry;
    for (JDIMENSION row = first; row < end && s.fits; ++row) {
        JBLOCKARRAY rows = (*s.libraryAccess)(reinterpret_cast<j_common_ptr>(&s.source),
                                              s.decodedArray[c], row, 1, dequantise);
        s.fits = fitBlocks(rows[0], comp->width_in_blocks, scale, dequantise);
        if (checkZeroEntries &&
            codedUnderZeroEntry(rows[0], comp->width_in_blocks, comp->quant_table->quantval)) {
            s.codedUnderZeroEntry = true;
        }
    }
    s.fittedRows[c] = std::max(s.fittedRows[c], end);
}

// The decoder asks for one array of blocks per component, in component order.
jvirt_barray_ptr requestNotingComponent(j_common_ptr cinfo, int pool, boolean preZero,
                                        JDIMENSION blocksPerRow, JDIMENSION rows,
                                        JDIMENSION maxAccess) {
    Impl& s = *static_cast<Impl*>(cinfo->client_data);
    jvirt_barray_ptr array =
        (*s.libraryRequest)(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
    if (s.decodedArrays < MAX_COMPONENTS) s.decodedArray[s.decodedArrays++] = array;
    return array;
}

// A sequential decoder fills each component's rows in order: when it asks for
// a row, every row above it is whole.
JBLOCKARRAY accessFittingRowsAbove(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION first,
                                   JDIMENSION count, boolean writable) {
    Impl& s = *static_cast<Impl*>(cinfo->client_data);
    for (int c = 0; c < s.decodedArrays; ++c) {
        if (s.decodedArray[c] != array) continue;
        if (first < s.fittedRows[c]) {
            s.decoderWentBack = true;
        } else {
            fitRows(s, c, s.fittedRows[c], first);
        }
    }
    return (*s.libraryAccess)(cinfo, array, first, count, writable);
}

// Reads the source's coefficients and fits them for the result (see
// JpegBlockState::fits).
bool readFittedCoefficients(Impl& s) {
    jpeg_memory_mgr* memory = s.source.mem;
    s.libraryRequest = memory->request_virt_barray;
    s.libraryAccess = memory->access_virt_barray;
    if (setjmp(s.err.jump)) {
        memory->request_virt_barray = s.libraryRequest;
        memory->access_virt_barray = s.libraryAccess;
        return false;
    }
    s.source.client_data = &s;
    memory->request_virt_barray = requestNotingComponent;
    if (!s.source.progressive_mode) memory->access_virt_barray = accessFittingRowsAbove;
    s.coefficients = jpeg_read_coefficients(&s.source);
    memory->request_virt_barray = s.libraryRequest;
    memory->access_virt_barray = s.libraryAccess;
    if (s.decodedArrays != s.source.num_components) s.decoderWentBack = true;
    for (int c = 0; c < s.source.num_components && !s.decoderWentBack; ++c) {
        if (s.decodedArray[c] != s.coefficients[c]) s.decoderWentBack = true;
    }
    for (int c = 0; c < s.source.num_components && !s.decoderWentBack; ++c) {
        fitRows(s, c, s.fittedRows[c], s.source.comp_info[c].height_in_blocks);
    }
    return true;
}

// Sets the result's tables and the source's sampling on an encoder whose
// colour space is already the source's.
void useResultLayout(const Impl& s, j_compress_ptr cinfo) {
    for (int n = 0; n < NUM_QUANT_TBLS; ++n) {
        if (!s.hasTable[n]) continue;
        if (cinfo->quant_tbl_ptrs[n] == nullptr) {
            cinfo->quant_tbl_ptrs[n] =
                jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(cinfo));
        }
        std::memcpy(cinfo->quant_tbl_ptrs[n]->quantval, s.outputTables[n],
                    sizeof s.outputTables[n]);
        cinfo->quant_tbl_ptrs[n]->sent_table = FALSE;
    }
    for (int c = 0; c < s.source.num_components; ++c) {
        cinfo->comp_info[c].h_samp_factor = s.source.comp_info[c].h_samp_factor;
        cinfo->comp_info[c].v_samp_factor = s.source.comp_info[c].v_samp_factor;
        cinfo->comp_info[c].quant_tbl_no = s.source.comp_info[c].quant_tbl_no;
    }
}

// Copies one MCU's blocks of component `c`: `to` and `from` are the block
// coordinates of the MCU's first block in each array; blocks past the
// destination's last real block (an MCU cut by the picture's edge) are left.
void copyMcuBlocks(j_common_ptr toInfo, jvirt_barray_ptr toArray, const jpeg_component_info* toComp,
                   QPoint to, j_common_ptr fromInfo, jvirt_barray_ptr fromArray, QPoint from) {
    const int h = toComp->h_samp_factor;
    const int v = toComp->v_samp_factor;
    for (int j = 0; j < v; ++j) {
        const int toRow = to.y() + j;
        if (toRow >= static_cast<int>(toComp->height_in_blocks)) break;
        JBLOCKARRAY dst = (*toInfo->mem->access_virt_barray)(
            toInfo, toArray, static_cast<JDIMENSION>(toRow), 1, TRUE);
        JBLOCKARRAY src = (*fromInfo->mem->access_virt_barray)(
            fromInfo, fromArray, static_cast<JDIMENSION>(from.y() + j), 1, FALSE);
        const int count = std::min(h, static_cast<int>(toComp->width_in_blocks) - to.x());
        if (count > 0) {
            std::memcpy(dst[0][to.x()], src[0][from.x()], sizeof(JBLOCK) * count);
        }
    }
}

// Copies the band's clean blocks from the source's coefficients into the
// band encoder's arrays.
void copyBandBlocks(Impl& s, j_common_ptr common, jvirt_barray_ptr* arrays,
                    const jpeg_component_info* bandComps) {
    const QRect band = s.bandMcus;
    auto* sourceCommon = reinterpret_cast<j_common_ptr>(&s.source);
    for (int c = 0; c < s.source.num_components; ++c) {
        const int h = s.source.comp_info[c].h_samp_factor;
        const int v = s.source.comp_info[c].v_samp_factor;
        for (int my = 0; my < band.height(); ++my) {
            for (int mx = 0; mx < band.width(); ++mx) {
                copyMcuBlocks(common, arrays[c], &bandComps[c], QPoint(mx * h, my * v),
                              sourceCommon, s.coefficients[c],
                              QPoint((band.left() + mx) * h, (band.top() + my) * v));
            }
        }
    }
}

// Puts the band's clean blocks decoded from the scan (s.bandBlocks) into the
// band encoder's arrays; as copyBandBlocks does, blocks past a component's
// last real block (an MCU cut by the picture's edge) are left.
void putBandBlocks(Impl& s, j_common_ptr common, jvirt_barray_ptr* arrays,
                   const jpeg_component_info* bandComps) {
    const QRect band = s.bandMcus;
    const JCOEF* next = s.bandBlocks.data();
    for (int my = 0; my < band.height(); ++my) {
        for (int mx = 0; mx < band.width(); ++mx) {
            for (size_t c = 0; c < s.scan.Components.size(); ++c) {
                const int h = s.scan.Components[c].H;
                const int v = s.scan.Components[c].V;
                for (int j = 0; j < v; ++j, next += h * DCTSIZE2) {
                    const int row = my * v + j;
                    const int count =
                        std::min(h, static_cast<int>(bandComps[c].width_in_blocks) - mx * h);
                    if (row >= static_cast<int>(bandComps[c].height_in_blocks) || count <= 0) {
                        continue;
                    }
                    JBLOCKARRAY blocks = (*common->mem->access_virt_barray)(
                        common, arrays[c], static_cast<JDIMENSION>(row), 1, TRUE);
                    std::memcpy(blocks[0][mx * h], next, sizeof(JBLOCK) * count);
                }
            }
        }
    }
}

// Writes the band's clean coefficients as a small JPEG of the result's
// tables, so that libjpeg decodes exactly the source's pixels there.
bool encodeCleanBand(Impl& s) {
    if (setjmp(s.err.jump)) return false;
    s.bandEncoder.err = &s.err.pub;
    jpeg_create_compress(&s.bandEncoder);
    jpeg_mem_dest(&s.bandEncoder, &s.cleanBand.data, &s.cleanBand.size);
    jpeg_copy_critical_parameters(&s.source, &s.bandEncoder);
    const QRect band = s.bandMcus;
    const int x0 = band.left() * s.mcuWidth;
    const int y0 = band.top() * s.mcuHeight;
    const int bandWidth = std::min(s.width, (band.right() + 1) * s.mcuWidth) - x0;
    const int bandHeight = std::min(s.height, (band.bottom() + 1) * s.mcuHeight) - y0;
    s.bandEncoder.image_width = static_cast<JDIMENSION>(bandWidth);
    s.bandEncoder.image_height = static_cast<JDIMENSION>(bandHeight);
    useResultLayout(s, &s.bandEncoder);
    auto* common = reinterpret_cast<j_common_ptr>(&s.bandEncoder);
    jvirt_barray_ptr* arrays = static_cast<jvirt_barray_ptr*>((*common->mem->alloc_small)(
        common, JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * s.source.num_components));
    jpeg_component_info bandComps[MAX_COMPONENTS];
    for (int c = 0; c < s.source.num_components; ++c) {
        const jpeg_component_info& comp = s.source.comp_info[c];
        bandComps[c] = comp;
        bandComps[c].width_in_blocks =
            static_cast<JDIMENSION>(ceilDiv(bandWidth * comp.h_samp_factor, s.mcuWidth));
        bandComps[c].height_in_blocks =
            static_cast<JDIMENSION>(ceilDiv(bandHeight * comp.v_samp_factor, s.mcuHeight));
        arrays[c] = (*common->mem->request_virt_barray)(
            common, JPOOL_IMAGE, TRUE, static_cast<JDIMENSION>(band.width() * comp.h_samp_factor),
            static_cast<JDIMENSION>(band.height() * comp.v_samp_factor),
            static_cast<JDIMENSION>(comp.v_samp_factor));
    }
    (*common->mem->realize_virt_arrays)(common);
    if (s.splicing) {
        putBandBlocks(s, common, arrays, bandComps);
    } else {
        copyBandBlocks(s, common, arrays, bandComps);
    }
    jpeg_write_coefficients(&s.bandEncoder, arrays);
    jpeg_finish_compress(&s.bandEncoder);
    jpeg_destroy_compress(&s.bandEncoder);
    return true;
}

// Decodes the clean band into s.clean, which is already allocated.
bool decodeCleanBand(Impl& s) {
    if (setjmp(s.err.jump)) return false;
    s.bandDecoder.err = &s.err.pub;
    jpeg_create_decompress(&s.bandDecoder);
    jpeg_mem_src(&s.bandDecoder, s.cleanBand.data, s.cleanBand.size);
    jpeg_read_header(&s.bandDecoder, TRUE);
    s.bandDecoder.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&s.bandDecoder);
    while (s.bandDecoder.output_scanline < s.bandDecoder.output_height) {
        JSAMPROW row = s.clean.scanLine(static_cast<int>(s.bandDecoder.output_scanline));
        jpeg_read_scanlines(&s.bandDecoder, &row, 1);
    }
    jpeg_finish_decompress(&s.bandDecoder);
    jpeg_destroy_decompress(&s.bandDecoder);
    return true;
}

// Encodes the stamped band with the result's tables and the source's
// sampling: its MCUs line up with the source's, and each MCU's coefficients
// depend only on its own pixels.
bool encodeStampedBand(Impl& s) {
    if (setjmp(s.err.jump)) return false;
    s.bandEncoder.err = &s.err.pub;
    jpeg_create_compress(&s.bandEncoder);
    jpeg_mem_dest(&s.bandEncoder, &s.stampedBand.data, &s.stampedBand.size);
    s.bandEncoder.image_width = static_cast<JDIMENSION>(s.stamped.width());
    s.bandEncoder.image_height = static_cast<JDIMENSION>(s.stamped.height());
    s.bandEncoder.input_components = 4;
    s.bandEncoder.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&s.bandEncoder);
    jpeg_set_colorspace(&s.bandEncoder, s.source.jpeg_color_space);
    useResultLayout(s, &s.bandEncoder);
    jpeg_start_compress(&s.bandEncoder, TRUE);
    while (s.bandEncoder.next_scanline < s.bandEncoder.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            s.stamped.constScanLine(static_cast<int>(s.bandEncoder.next_scanline)));
        jpeg_write_scanlines(&s.bandEncoder, &row, 1);
    }
    jpeg_finish_compress(&s.bandEncoder);
    jpeg_destroy_compress(&s.bandEncoder);
    return true;
}

// Keeps the strip's changed MCUs' blocks from the stamped band, each MCU's
// blocks component by component, row by row. They go into the result once
// every strip is stamped: a strip's decode reads the clean blocks of the row
// above it, which the strip before has just stamped.
bool keepChangedMcus(Impl& s) {
    if (setjmp(s.err.jump)) return false;
    s.bandDecoder.err = &s.err.pub;
    jpeg_create_decompress(&s.bandDecoder);
    jpeg_mem_src(&s.bandDecoder, s.stampedBand.data, s.stampedBand.size);
    jpeg_read_header(&s.bandDecoder, TRUE);
    jvirt_barray_ptr* band = jpeg_read_coefficients(&s.bandDecoder);
    auto* bandCommon = reinterpret_cast<j_common_ptr>(&s.bandDecoder);
    for (const QPoint& mcu : s.stripMcus) {
        for (int c = 0; c < s.source.num_components; ++c) {
            const int h = s.source.comp_info[c].h_samp_factor;
            const int v = s.source.comp_info[c].v_samp_factor;
            for (int j = 0; j < v; ++j) {
                JBLOCKARRAY row = (*bandCommon->mem->access_virt_barray)(
                    bandCommon, band[c],
                    static_cast<JDIMENSION>((mcu.y() - s.bandMcus.top()) * v + j), 1, FALSE);
                const JCOEF* first = row[0][(mcu.x() - s.bandMcus.left()) * h];
                s.takenBlocks.insert(s.takenBlocks.end(), first, first + h * DCTSIZE2);
            }
        }
    }
    jpeg_finish_decompress(&s.bandDecoder);
    jpeg_destroy_decompress(&s.bandDecoder);
    return true;
}

// Puts the blocks keepChangedMcus kept into the result's coefficients; blocks
// past the picture's last real block (an MCU cut by its edge) are left.
bool takeChangedMcus(Impl& s) {
    if (setjmp(s.err.jump)) return false;
    auto* common = reinterpret_cast<j_common_ptr>(&s.source);
    const JCOEF* next = s.takenBlocks.data();
    for (const QPoint& mcu : s.changedMcus) {
        for (int c = 0; c < s.source.num_components; ++c) {
            const jpeg_component_info& comp = s.source.comp_info[c];
            const int h = comp.h_samp_factor;
            const int v = comp.v_samp_factor;
            const int count = std::min(h, static_cast<int>(comp.width_in_blocks) - mcu.x() * h);
            for (int j = 0; j < v; ++j, next += h * DCTSIZE2) {
                const int row = mcu.y() * v + j;
                if (row >= static_cast<int>(comp.height_in_blocks) || count <= 0) continue;
                JBLOCKARRAY blocks = (*common->mem->access_virt_barray)(
                    common, s.coefficients[c], static_cast<JDIMENSION>(row), 1, TRUE);
                std::memcpy(blocks[0][mcu.x() * h], next, sizeof(JBLOCK) * count);
            }
        }
    }
    s.takenBlocks = std::vector<JCOEF>();
    return true;
}

// The Huffman table that suits the symbol frequencies `freq` (index 256 is
// kept for a pseudo-symbol, so that no code is all ones), with codes of at
// most 16 bits: the procedure of the JPEG standard's annex K.
void makeOptimalTable(JHUFF_TBL* table, long (&freq)[257]) {
    constexpr int kLongest = 300;
    int bits[kLongest + 2] = {};
    int codesize[257] = {};
    int others[257];
    std::fill(std::begin(others), std::end(others), -1);
    freq[256] = 1;
    for (;;) {
        int c1 = -1;
        int c2 = -1;
        long least = std::numeric_limits<long>::max();
        for (int i = 0; i <= 256; ++i) {
            if (freq[i] != 0 && freq[i] <= least) {
                least = freq[i];
                c1 = i;
            }
        }
        least = std::numeric_limits<long>::max();
        for (int i = 0; i <= 256; ++i) {
            if (freq[i] != 0 && freq[i] <= least && i != c1) {
                least = freq[i];
                c2 = i;
            }
        }
        if (c2 < 0) break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codesize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codesize[c1];
        }
        others[c1] = c2;
        ++codesize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codesize[c2];
        }
    }
    for (int i = 0; i <= 256; ++i) {
        if (codesize[i] != 0) ++bits[std::min(codesize[i], kLongest)];
    }
    // Codes longer than 16 bits give their place to shorter ones.
    for (int i = kLongest; i > 16; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0) --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }
    int longest = 16;
    while (bits[longest] == 0) --longest;
    bits[longest] -= 1;  // the pseudo-symbol's code
    table->bits[0] = 0;
    for (int i = 1; i <= 16; ++i) table->bits[i] = static_cast<UINT8>(bits[i]);
    int next = 0;
    for (int length = 1; length <= kLongest; ++length) {
        for (int symbol = 0; symbol <= 255; ++symbol) {
            if (codesize[symbol] == length) table->huffval[next++] = static_cast<UINT8>(symbol);
        }
    }
    table->sent_table = FALSE;
}

// Adds the symbol frequencies a Huffman table was made for: a code of L bits
// stands for a frequency of 2^-L. Every symbol baseline coding may need keeps
// a frequency, so that a replaced block finds a code for each of its symbols.
void addTableFrequencies(const JHUFF_TBL* table, bool dc, long (&freq)[257]) {
    if (dc) {
        for (int size = 0; size <= 11; ++size) freq[size] = std::max(freq[size], 1L);
    } else {
        freq[0x00] = std::max(freq[0x00], 1L);
        freq[0xF0] = std::max(freq[0xF0], 1L);
        for (int run = 0; run < 16; ++run) {
            for (int size = 1; size <= 10; ++size) {
                freq[run * 16 + size] = std::max(freq[run * 16 + size], 1L);
            }
        }
    }
    if (table == nullptr) return;
    int next = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int n = 0; n < table->bits[length] && next < 256; ++n) {
            freq[table->huffval[next++]] += 1L << (24 - length);
        }
    }
}

// A keep-quality result of a Huffman source is coded about as compactly as
// its source. A sequential source lends the result tables made from its own:
// its untouched blocks are the source's, so the result is about the source's
// size without a pass that counts symbols (a table fitted to the source's
// picture loses about half a percent, as every symbol a replaced block may
// need gets a code). A progressive source's scans code far more compactly
// than one sequential scan (a sixth, and more): its result is progressive
// too, with tables counted for it.
void useKeepHuffmanCoding(const Impl& s, j_compress_ptr cinfo) {
    if (s.mode != JpegResults::KeepQuality || s.source.arith_code) return;
    if (s.source.progressive_mode) {
        jpeg_simple_progression(cinfo);
        cinfo->optimize_coding = TRUE;
        return;
    }
    long dc[NUM_HUFF_TBLS][257] = {};
    long ac[NUM_HUFF_TBLS][257] = {};
    for (int c = 0; c < s.source.num_components; ++c) {
        const jpeg_component_info& from = s.source.comp_info[c];
        const jpeg_component_info& to = cinfo->comp_info[c];
        addTableFrequencies(s.source.dc_huff_tbl_ptrs[from.dc_tbl_no], true, dc[to.dc_tbl_no]);
        addTableFrequencies(s.source.ac_huff_tbl_ptrs[from.ac_tbl_no], false, ac[to.ac_tbl_no]);
    }
    auto* common = reinterpret_cast<j_common_ptr>(cinfo);
    for (int n = 0; n < NUM_HUFF_TBLS; ++n) {
        if (dc[n][0] != 0) {
            if (cinfo->dc_huff_tbl_ptrs[n] == nullptr) {
                cinfo->dc_huff_tbl_ptrs[n] = jpeg_alloc_huff_table(common);
            }
            makeOptimalTable(cinfo->dc_huff_tbl_ptrs[n], dc[n]);
        }
        if (ac[n][0] != 0) {
            if (cinfo->ac_huff_tbl_ptrs[n] == nullptr) {
                cinfo->ac_huff_tbl_ptrs[n] = jpeg_alloc_huff_table(common);
            }
            makeOptimalTable(cinfo->ac_huff_tbl_ptrs[n], ac[n]);
        }
    }
}

// Everything the result's encoder needs that must survive a longjmp.
struct ResultJob {
    const Impl* stamp;
    const JpegMetadataToWrite* metadata;
    jpeg_compress_struct cinfo;
    ErrorManager err;
    MemoryJpeg out;

    ResultJob(const Impl& s, const JpegMetadataToWrite& m) : stamp(&s), metadata(&m) {
        std::memset(&cinfo, 0, sizeof cinfo);
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.emit_message = emitMessage;
        err.message[0] = '\0';
    }
    ~ResultJob() {
        jpeg_destroy_compress(&cinfo);
        out.reset();
    }
    ResultJob(const ResultJob&) = delete;
    ResultJob& operator=(const ResultJob&) = delete;
};

// The whole result: the source's frame with the result's tables, coded as
// the mode says (exact: the standard Huffman tables, baseline); then the
// metadata every JPEG result carries.
// The result's encoder in memory with the source's frame and the result's
// tables. Called under the caller's setjmp.
void startResult(ResultJob& job) {
    jpeg_create_compress(&job.cinfo);
    jpeg_mem_dest(&job.cinfo, &job.out.data, &job.out.size);
    // Reads the source's parameters only; the source object is not changed.
    auto* source = const_cast<jpeg_decompress_struct*>(&job.stamp->source);
    jpeg_copy_critical_parameters(source, &job.cinfo);
    useResultLayout(*job.stamp, &job.cinfo);
}

bool encodeResult(ResultJob& job) {
    if (setjmp(job.err.jump)) return false;
    const Impl& s = *job.stamp;
    startResult(job);
    useKeepHuffmanCoding(s, &job.cinfo);
    jpeg_write_coefficients(&job.cinfo, s.coefficients);
    WriteJpegResultMetadata(&job.cinfo, *job.metadata);
    jpeg_finish_compress(&job.cinfo);
    return true;
}

// The start of the result up to its first table, as encodeResult writes it:
// SOI, the JFIF or Adobe marker and the metadata, taken from a one-pixel
// encode with the source's parameters and the result's tables.
bool encodeResultPrefix(ResultJob& job) {
    if (setjmp(job.err.jump)) return false;
    startResult(job);
    job.cinfo.image_width = 1;
    job.cinfo.image_height = 1;
    job.cinfo.in_color_space = job.cinfo.jpeg_color_space;
    job.cinfo.input_components = job.cinfo.num_components;
    jpeg_start_compress(&job.cinfo, TRUE);
    WriteJpegResultMetadata(&job.cinfo, *job.metadata);
    JSAMPLE pixel[MAX_COMPONENTS] = {};
    JSAMPROW row = pixel;
    jpeg_write_scanlines(&job.cinfo, &row, 1);
    jpeg_finish_compress(&job.cinfo);
    return true;
}

// True when a component was quantised with a table its slot no longer holds:
// libjpeg's transcoder writes one table per slot and refuses such a source.
bool tableRedefined(const jpeg_decompress_struct& source) {
    for (int c = 0; c < source.num_components; ++c) {
        const jpeg_component_info& comp = source.comp_info[c];
        // The slot number was checked when the table was taken.
        const JQUANT_TBL* taken = comp.quant_table;
        if (taken == nullptr) continue;
        const JQUANT_TBL* slot = source.quant_tbl_ptrs[comp.quant_tbl_no];
        if (slot == nullptr ||
            std::memcmp(taken->quantval, slot->quantval, sizeof taken->quantval) != 0) {
            return true;
        }
    }
    return false;
}

// True when a component's table holds an entry the encoder cannot divide by
// (see kMaxEncoderEntry). Lowered, the entry would change every untouched
// block with a coefficient there, so a result that keeps the source's tables
// cannot be made.
bool entryBeyondEncoder(const jpeg_decompress_struct& source) {
    for (int c = 0; c < source.num_components; ++c) {
        const JQUANT_TBL* table = source.comp_info[c].quant_table;
        if (table == nullptr) continue;
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (table->quantval[k] > kMaxEncoderEntry) return true;
        }
    }
    return false;
}

// True when a progressive source's scans left some coefficient without all
// its bits. A decoder smooths such blocks (it estimates the missing low
// frequencies from the neighbours' DC), which a sequential result, whose
// coefficients are all final, never gets: its blocks would decode otherwise.
bool coefficientsUnfinished(const jpeg_decompress_struct& source) {
    if (!source.progressive_mode || source.coef_bits == nullptr) return false;
    for (int c = 0; c < source.num_components; ++c) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (source.coef_bits[c][k] != 0) return true;
        }
    }
    return false;
}

// Why the coefficients read cannot make the result; empty when they can.
QString coefficientFallback(const Impl& s, JpegResults mode) {
    if (s.err.pub.num_warnings > 0) return QStringLiteral("the source is damaged");
    if (s.decoderWentBack) {
        // The decoder filled the blocks in another order than a sequential
        // source's (a component coded twice): rows it wrote over may have
        // been turned into the result's already.
        return QStringLiteral("the source's blocks are not coded in order");
    }
    if (s.componentWithoutScan) {
        return QStringLiteral("a colour component of the source has no scan");
    }
    if (tableRedefined(s.source)) {
        return QStringLiteral("the source redefines a quantisation table between its scans");
    }
    if (s.codedUnderZeroEntry) {
        return QStringLiteral(
            "a block of the source holds a coefficient under a quantisation table entry of 0");
    }
    if (mode == JpegResults::KeepQuality && entryBeyondEncoder(s.source)) {
        return QStringLiteral(
            "a quantisation table of the source holds entries the encoder cannot divide by");
    }
    if (coefficientsUnfinished(s.source)) {
        return QStringLiteral("the source's progressive scans leave coefficients unfinished");
    }
    if (!s.fits) {
        return QStringLiteral(
            "a block of the source holds coefficients beyond what baseline coding can store");
    }
    return QString();
}

// The blocks of the MCUs the stamp replaced, as keepChangedMcus kept them, by
// their index in the scan.
ReplacedMcus replacedBlocks(const Impl& s) {
    ReplacedMcus replaced;
    const size_t perMcu = static_cast<size_t>(s.scan.BlocksPerMcu) * DCTSIZE2;
    const JCOEF* next = s.takenBlocks.data();
    for (const QPoint& mcu : s.changedMcus) {
        replaced[static_cast<qint64>(mcu.y()) * s.scan.McuColumns + mcu.x()].assign(next,
                                                                                    next + perMcu);
        next += perMcu;
    }
    return replaced;
}

// The decoding and encoding forms of a libjpeg Huffman table; false when it
// is not a prefix code.
bool tableOfLibrary(const JHUFF_TBL& from, JpegHuffmanTable& table) {
    table = JpegHuffmanTable();
    for (int length = 1; length <= 16; ++length) {
        table.Bits[length] = from.bits[length];
        table.SymbolCount += from.bits[length];
    }
    if (table.SymbolCount > 256) return false;
    std::copy(from.huffval, from.huffval + table.SymbolCount, table.Symbols.begin());
    return CompleteHuffmanTable(table);
}

// The source's scan with Huffman tables of its own for a result coded whole
// from the scan (see RecodeEntropyScan): made from the source's tables as
// useKeepHuffmanCoding makes the coefficient path's, with a code for every
// symbol a block may need. False when one cannot be made.
bool recodingTables(const Impl& s, JpegEntropyScan& coding) {
    coding = s.scan;
    for (int n = 0; n < NUM_HUFF_TBLS; ++n) {
        for (const bool dc : {true, false}) {
            JpegHuffmanTable& table = (dc ? coding.Dc : coding.Ac)[n];
            if (!table.Defined) continue;
            long freq[257] = {};
            addTableFrequencies(dc ? s.source.dc_huff_tbl_ptrs[n] : s.source.ac_huff_tbl_ptrs[n],
                                dc, freq);
            JHUFF_TBL made{};
            makeOptimalTable(&made, freq);
            if (!tableOfLibrary(made, table)) return false;
        }
    }
    return true;
}

// Starts the result's encoder as the coefficient path starts it.
bool startCoefficientResult(ResultJob& job) {
    if (setjmp(job.err.jump)) return false;
    startResult(job);
    return true;
}

// The source's scan with the Huffman tables and table selectors the
// coefficient path's exact result has: the encoder's defaults for the
// source's colours (libjpeg's standard tables, luminance and chrominance
// where the colours have them), so that a streamed result is coded as
// compactly as that one. False when they cannot be taken.
bool standardCoding(const Impl& s, JpegEntropyScan& coding) {
    const JpegMetadataToWrite none;
    ResultJob job(s, none);
    if (!startCoefficientResult(job) ||
        job.cinfo.num_components != static_cast<int>(s.scan.Components.size())) {
        return false;
    }
    coding = s.scan;
    std::fill(std::begin(coding.Dc), std::end(coding.Dc), JpegHuffmanTable());
    std::fill(std::begin(coding.Ac), std::end(coding.Ac), JpegHuffmanTable());
    for (size_t c = 0; c < coding.Components.size(); ++c) {
        const jpeg_component_info& comp = job.cinfo.comp_info[c];
        if (comp.dc_tbl_no < 0 || comp.dc_tbl_no >= 4 || comp.ac_tbl_no < 0 ||
            comp.ac_tbl_no >= 4) {
            return false;
        }
        const JHUFF_TBL* dc = job.cinfo.dc_huff_tbl_ptrs[comp.dc_tbl_no];
        const JHUFF_TBL* ac = job.cinfo.ac_huff_tbl_ptrs[comp.ac_tbl_no];
        JpegHuffmanTable& toDc = coding.Dc[comp.dc_tbl_no];
        JpegHuffmanTable& toAc = coding.Ac[comp.ac_tbl_no];
        if (dc == nullptr || ac == nullptr || (!toDc.Defined && !tableOfLibrary(*dc, toDc)) ||
            (!toAc.Defined && !tableOfLibrary(*ac, toAc))) {
            return false;
        }
        coding.Components[c].DcTable = comp.dc_tbl_no;
        coding.Components[c].AcTable = comp.ac_tbl_no;
    }
    return true;
}

// Codes an exact result's entropy-coded data from the source's up to the MCU
// `end` (see ScanRecoder): every value multiplied by its table entry and
// coded at once with the coefficient path's tables, the stamped MCUs so far
// coded from their blocks. Where the index is by MCU rows, the start of each
// row passed goes into it: the band under the mark is decoded from there.
// False when it cannot be coded: a product beyond baseline coding, damage.
bool streamTo(Impl& s, qint64 end) {
    if (!s.recoder) {
        if (!standardCoding(s, s.streamCoding)) return false;
        s.streamedScan.clear();
        s.recoder.emplace(s.scanBytes, s.scan, s.streamCoding, &s.scales, s.streamedScan);
    }
    std::vector<McuRowStart>* rows =
        s.scanIndex.Every == s.scan.McuColumns ? &s.scanIndex.Starts : nullptr;
    QString why;
    return s.recoder->codeUntil(end, replacedBlocks(s), {rows, nullptr}, why);
}

// Makes the rest of an exact result's entropy-coded data, in the one pass
// over the source's that streamTo began (or begins here), and checks it. No
// coefficient of the picture is held. False when it cannot be made or its
// check failed.
bool streamScan(Impl& s) {
    const qint64 total = static_cast<qint64>(s.scan.McuColumns) * s.scan.McuRows;
    QString why;
    const bool made = streamTo(s, total) && s.recoder->finish(replacedBlocks(s), why);
    s.recoder.reset();
    if (!made) s.streamedScan = QByteArray();
    return made;
}

// The start of a result made from the scan, up to its frame: SOI, the JFIF
// or Adobe marker and the metadata as the encoder writes them into `prefix`,
// and the result's quantisation tables. False when they cannot be made.
bool resultPrefix(Impl& s, const JpegMetadataToWrite& metadata, QByteArray& prefix,
                  SpliceQuantTables& tables) {
    ResultJob prefixJob(s, metadata);
    if (!encodeResultPrefix(prefixJob)) return false;
    const QByteArray encoded(reinterpret_cast<const char*>(prefixJob.out.data),
                             static_cast<qsizetype>(prefixJob.out.size));
    for (const JpegScanComponent& comp : s.scan.Components) {
        if (!s.hasTable[comp.QuantTable]) return false;
        std::array<std::uint16_t, DCTSIZE2> values{};
        std::copy(std::begin(s.outputTables[comp.QuantTable]),
                  std::end(s.outputTables[comp.QuantTable]), values.begin());
        tables[comp.QuantTable] = values;
    }
    prefix = encoded.left(EncodedPrefixLength(encoded));
    return true;
}

// The keep-quality result made from the source's entropy-coded data (see
// JpegBlockState::splicing) into `out`, spliced from s.scanBytes. False when
// it cannot be made or its check failed.
bool splicedResult(Impl& s, const JpegMetadataToWrite& metadata, QByteArray& out) {
    QByteArray prefix;
    SpliceQuantTables tables;
    if (!resultPrefix(s, metadata, prefix, tables)) return false;
    const ReplacedMcus replaced = replacedBlocks(s);
    out = SplicedResultHeader(prefix, tables, s.scanBytes, s.scan);
    QString why;
    s.lastCoding = s.recodedFirst ? JpegBlockCoding::Recoded : JpegBlockCoding::Spliced;
    return SpliceEntropyScan(s.scanBytes, s.scan, s.scanIndex, replaced, out, why);
}

// The exact result made from the source's entropy-coded data (see
// streamScan) into `out`: the data the stamp streamed (or, for a picture
// never stamped, streamed now) behind the result's headers. False when it
// cannot be made.
bool streamedResult(Impl& s, const JpegMetadataToWrite& metadata, QByteArray& out) {
    s.lastCoding = JpegBlockCoding::Streamed;
    if (s.streamedScan.isEmpty() && !streamScan(s)) return false;
    QByteArray prefix;
    SpliceQuantTables tables;
    if (!resultPrefix(s, metadata, prefix, tables)) return false;
    out = SplicedResultHeader(prefix, tables, s.scanBytes, s.scan, &s.streamCoding);
    out += s.streamedScan;
    return true;
}

// Leaves the scan for the coefficient path while the stamp can still give
// way: the source's coefficients are read and judged as Read() judges them,
// so that a source an exact result cannot hold (a value beyond baseline
// coding once dequantised) gives way to a re-encode as it does without the
// scan. Damage that only the whole read finds (the scan was walked by other
// rules, or only entered at its restart markers) gives way too, as a
// splice's does.
void leaveScan(Impl& s) {
    s.splicing = false;
    s.recoder.reset();
    s.streamedScan = QByteArray();
    s.fallback = readFittedCoefficients(s) ? coefficientFallback(s, s.mode)
                                           : QStringLiteral("the source is damaged");
    if (!s.fallback.isEmpty()) {
        s.changedMcus.clear();
        s.takenBlocks = std::vector<JCOEF>();
    }
}

// Reads the source's coefficients after all, for a result that was to be
// spliced and cannot be, and puts the stamped MCUs into them. False when
// they do not make the result either.
bool readForCoefficientPath(Impl& s) {
    s.splicing = false;
    if (!readFittedCoefficients(s) || !coefficientFallback(s, s.mode).isEmpty()) return false;
    return takeChangedMcus(s);
}

bool isJpegName(const QString& path) {
    const InputFormat* format = InputFormatOfName(path, PictureInputs::JpegAndBmp);
    return format != nullptr && format->Decoder == InputDecoder::Jpeg;
}

// The MCU rows [First, Last] of a band that one strip judges.
struct StripRows {
    int First;
    int Last;
};

// Decodes the clean blocks of s.bandMcus from the source's scan into
// s.bandBlocks.
bool decodeBandBlocks(Impl& s) {
    s.bandBlocks.clear();
    const qint64 columns = s.scan.McuColumns;
    const auto perMcu = static_cast<qsizetype>(s.scan.BlocksPerMcu) * DCTSIZE2;
    std::vector<JCOEF> whole;
    for (int row = s.bandMcus.top(); row <= s.bandMcus.bottom(); ++row) {
        const qint64 start = static_cast<qint64>(row) * columns;
        const bool nextUnknown = s.scanIndex.Every == columns &&
                                 static_cast<qint64>(s.scanIndex.Starts.size()) == row + 1 &&
                                 row + 1 < s.scan.McuRows;
        if (!nextUnknown) {
            if (!DecodeMcus(s.scanBytes, s.scan, s.scanIndex, start + s.bandMcus.left(),
                            start + s.bandMcus.right(), s.bandBlocks)) {
                return false;
            }
            continue;
        }
        // A row the exact stream has not reached: decoded whole, it says
        // where the next one starts.
        whole.clear();
        McuRowStart next;
        if (!DecodeMcus(s.scanBytes, s.scan, s.scanIndex, start, start + columns - 1, whole,
                        &next)) {
            return false;
        }
        s.bandBlocks.insert(s.bandBlocks.end(), whole.begin() + s.bandMcus.left() * perMcu,
                            whole.begin() + (s.bandMcus.right() + 1) * perMcu);
        s.scanIndex.Starts.push_back(next);
    }
    return true;
}

// Stamps the MCU rows `judged` of `band`: the strip is decoded with one more
// MCU row on each side where the band has one (the same neighbours the whole
// band's decode gives them), drawn on, and its changed MCUs kept for the
// result. Sets s.fallback, with no MCU taken, when the render drew outside
// `inner`, the footprint's MCUs.
std::optional<Failure> stampStrip(Impl& s, const QRect& band, const QRect& inner, StripRows judged,
                                  const WatermarkStyle& style, const RenderSettings& settings) {
    s.bandMcus = QRect(QPoint(band.left(), std::max(band.top(), judged.First - 1)),
                       QPoint(band.right(), std::min(band.bottom(), judged.Last + 1)));
    const QPoint origin(s.bandMcus.left() * s.mcuWidth, s.bandMcus.top() * s.mcuHeight);
    const QSize bandSize(std::min(s.width, (s.bandMcus.right() + 1) * s.mcuWidth) - origin.x(),
                         std::min(s.height, (s.bandMcus.bottom() + 1) * s.mcuHeight) - origin.y());
    s.cleanBand.reset();
    s.stampedBand.reset();
    if (s.splicing && s.mode == JpegResults::Exact &&
        !streamTo(s, static_cast<qint64>(s.bandMcus.top()) * s.scan.McuColumns)) {
        leaveScan(s);
        if (!s.fallback.isEmpty()) return std::nullopt;
    }
    if (s.splicing && !decodeBandBlocks(s)) {
        // Only the restart intervals under the mark are decoded: damage
        // elsewhere is found here, and gives way to a re-encode as the
        // coefficient path's read would.
        s.fallback = QStringLiteral("the source is damaged");
        s.changedMcus.clear();
        s.takenBlocks = std::vector<JCOEF>();
        return std::nullopt;
    }
    if (s.splicing && s.mode == JpegResults::Exact &&
        !ScaleMcus(s.scan, s.scales, s.bandBlocks.data(),
                   static_cast<qint64>(s.bandMcus.width()) * s.bandMcus.height())) {
        leaveScan(s);
        if (!s.fallback.isEmpty()) return std::nullopt;
    }
    const bool encoded = encodeCleanBand(s);
    s.bandBlocks = std::vector<JCOEF>();
    if (!encoded) return pictureDamaged(s.path, s.libraryMessage());
    s.clean = QImage(bandSize, QImage::Format_RGB32);
    if (s.clean.isNull()) return pictureNoMemory(s.path, bandSize.width(), bandSize.height());
    if (!decodeCleanBand(s)) return pictureDamaged(s.path, s.libraryMessage());
    s.stamped = s.clean.copy();
    if (s.stamped.isNull()) return pictureNoMemory(s.path, bandSize.width(), bandSize.height());
    if (std::optional<Failure> failure =
            DrawWatermarkBand(s.stamped, origin, QSize(s.width, s.height), style, settings)) {
        return failure;
    }

    s.stripMcus.clear();
    for (int my = judged.First; my <= judged.Last; ++my) {
        for (int mx = s.bandMcus.left(); mx <= s.bandMcus.right(); ++mx) {
            const QRect cell = QRect(mx * s.mcuWidth - origin.x(), my * s.mcuHeight - origin.y(),
                                     s.mcuWidth, s.mcuHeight)
                                   .intersected(s.clean.rect());
            const size_t bytes = static_cast<size_t>(cell.width()) * 4;
            bool changed = false;
            for (int y = cell.top(); y <= cell.bottom() && !changed; ++y) {
                changed = std::memcmp(s.clean.constScanLine(y) + cell.left() * 4,
                                      s.stamped.constScanLine(y) + cell.left() * 4, bytes) != 0;
            }
            if (!changed) continue;
            if (!inner.contains(mx, my)) {
                // The render drew beyond the bounds it gave: the band cannot
                // be trusted to hold the whole mark.
                s.fallback = QStringLiteral("the watermark reaches beyond its measured bounds");
                s.changedMcus.clear();
                s.takenBlocks = std::vector<JCOEF>();
                return std::nullopt;
            }
            s.stripMcus.emplace_back(mx, my);
        }
    }
    s.clean = QImage();
    if (!s.stripMcus.empty()) {
        if (!encodeStampedBand(s)) return pictureDamaged(s.path, s.libraryMessage());
        if (!keepChangedMcus(s)) return pictureDamaged(s.path, s.libraryMessage());
        s.changedMcus.insert(s.changedMcus.end(), s.stripMcus.begin(), s.stripMcus.end());
    }
    s.stamped = QImage();
    return std::nullopt;
}

// The tables the result is written with (see JpegBlockState::outputTables).
void takeResultTables(Impl& s, JpegResults mode) {
    for (int n = 0; n < NUM_QUANT_TBLS; ++n) {
        const JQUANT_TBL* table = s.source.quant_tbl_ptrs[n];
        s.hasTable[n] = table != nullptr;
        if (table == nullptr) continue;
        for (int k = 0; k < DCTSIZE2; ++k) {
            s.outputTables[n][k] =
                mode == JpegResults::Exact
                    ? 1
                    : static_cast<UINT16>(std::clamp<int>(table->quantval[k], 1, kMaxEncoderEntry));
        }
    }
}

// Codes the source's scan whole with Huffman tables made from its own, with
// a code for every symbol (see recodingTables), into s.scanBytes, and
// indexes it there: a drawn block can then always be spliced in. One pass
// that carries every symbol over and notes where the rows start in what it
// writes; the walk that would index the source is not needed.
bool recodeScanFirst(Impl& s) {
    JpegEntropyScan coding;
    if (!recodingTables(s, coding)) return false;
    QByteArray file = SplicedResultHeader(QByteArrayLiteral("\xFF\xD8"), SpliceQuantTables{},
                                          s.bytes, s.scan, &coding);
    std::vector<McuRowStart> rows;
    QString why;
    ScanRecoder recoder(s.bytes, s.scan, coding, nullptr, file);
    const qint64 total = static_cast<qint64>(s.scan.McuColumns) * s.scan.McuRows;
    if (!recoder.codeUntil(total, {}, {nullptr, &rows}, why) || !recoder.finish({}, why)) {
        return false;
    }
    JpegEntropyScan recoded;
    if (!ReadEntropyScan(file, recoded, why)) return false;
    s.scan = recoded;
    s.scanBytes = file;
    s.recodedFirst = true;
    if (s.scan.RestartInterval > 0 && s.scan.RestartInterval <= s.scan.McuColumns) {
        return IndexRestartIntervals(s.scanBytes, s.scan, s.scanIndex, why);
    }
    s.scan.DataEnd = s.scanBytes.size() - 2;
    s.scanIndex.Every = s.scan.McuColumns;
    s.scanIndex.Starts = std::move(rows);
    return true;
}

// True when the result can be made from the source's scan (see
// JpegBlockState::splicing): a sequential Huffman scan of all components
// that walks from end to end (or whose restart markers hold together; for an
// exact result, whose markers hold together up to EOI at the file's end), with
// tables a keep result keeps as they stand (an exact result of other tables
// is left to the coefficient path as well), read without a warning. Fills
// s.scan and s.scanIndex.
bool indexForSplice(Impl& s) {
    if (s.err.pub.num_warnings > 0) return false;
    // A single component's MCU is one block; the stamp's MCUs must be too.
    if (s.source.num_components == 1 && (s.mcuWidth != DCTSIZE || s.mcuHeight != DCTSIZE)) {
        return false;
    }
    QString why;
    if (!ReadEntropyScan(s.bytes, s.scan, why)) return false;
    if (static_cast<int>(s.scan.Components.size()) != s.source.num_components) return false;
    for (const JpegScanComponent& comp : s.scan.Components) {
        const JQUANT_TBL* table = s.source.quant_tbl_ptrs[comp.QuantTable];
        if (table == nullptr) return false;
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (table->quantval[k] == 0 || table->quantval[k] > kMaxEncoderEntry) return false;
        }
    }
    if (s.mode == JpegResults::KeepQuality && !ScanCodesEverySymbol(s.scan)) {
        return recodeScanFirst(s);
    }
    s.scanBytes = s.bytes;
    // Restart markers close together give the places to enter the scan
    // without decoding it; only the intervals under the mark are decoded.
    if (s.scan.RestartInterval > 0 && s.scan.RestartInterval <= s.scan.McuColumns) {
        return IndexRestartIntervals(s.scanBytes, s.scan, s.scanIndex, why);
    }
    s.scanIndex.Every = s.scan.McuColumns;
    if (s.mode == JpegResults::Exact && ScanStructureHolds(s.scanBytes, s.scan.HeaderEnd, s.scan)) {
        // An exact result's stream notes where the rows start as it passes
        // them (see streamTo): the scan is not walked beforehand. Its markers
        // are read (a file cut short has no EOI), so that such damage still
        // shows before the stamp, as the walk shows it.
        s.scanIndex.Starts = {McuRowStart{{s.scan.HeaderEnd, 0}, {}}};
        return true;
    }
    return WalkEntropyScan(s.scanBytes, s.scan, s.scanIndex.Starts, why);
}

// The factors an exact result made from the scan multiplies the source's
// values by (see JpegBlockState::scales): the entries of each component's
// table, as fitRows takes them.
void takeExactScales(Impl& s) {
    for (size_t c = 0; c < s.scan.Components.size(); ++c) {
        const JQUANT_TBL* table = s.source.quant_tbl_ptrs[s.scan.Components[c].QuantTable];
        for (int k = 0; k < DCTSIZE2; ++k) {
            s.scales[c][k] = exactScale(table->quantval[kNaturalOrder[k]]);
        }
    }
}

// Reads the source's coefficients into `s`, or sets s.fallback.
std::optional<Failure> readSource(Impl& s, const QString& source, const QByteArray& bytes,
                                  JpegResults mode) {
    if (!isJpegName(source) || !bytes.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"))) {
        s.fallback = QStringLiteral("the source is not a JPEG");
        return std::nullopt;
    }
    if (std::optional<Failure> failure = CheckJpegScanLimit(bytes, source)) return failure;
    s.bytes = bytes;
    if (!readSourceHeader(s)) return pictureDamaged(source, s.libraryMessage());
    s.metadata = ReadJpegMetadata(&s.source);
    s.width = static_cast<int>(s.source.image_width);
    s.height = static_cast<int>(s.source.image_height);
    const J_COLOR_SPACE colours = s.source.jpeg_color_space;
    if (colours == JCS_CMYK || colours == JCS_YCCK) {
        s.fallback = QStringLiteral("the source stores CMYK colours");
        return std::nullopt;
    }
    if (colours != JCS_YCbCr && colours != JCS_GRAYSCALE && colours != JCS_RGB) {
        s.fallback = QStringLiteral("the source's colour space is not supported");
        return std::nullopt;
    }
    if (s.source.data_precision != 8) {
        s.fallback = QStringLiteral("the source has %1-bit samples").arg(s.source.data_precision);
        return std::nullopt;
    }
    if (!fitsPictureLimit(s.width, s.height)) return pictureTooLarge(source, s.width, s.height);
    const int orientation = ExifOrientation(s.metadata.Exif);
    if (orientation != 1) {
        s.fallback =
            QStringLiteral("the source is stored turned (EXIF orientation %1)").arg(orientation);
        return std::nullopt;
    }
    s.mcuWidth = DCTSIZE * s.source.max_h_samp_factor;
    s.mcuHeight = DCTSIZE * s.source.max_v_samp_factor;
    s.splicing = (mode == JpegResults::KeepQuality || mode == JpegResults::Exact) &&
                 s.policy.SpliceScan && indexForSplice(s);
    takeResultTables(s, mode);
    if (s.splicing) {
        if (mode == JpegResults::Exact) takeExactScales(s);
        return std::nullopt;
    }
    if (!readFittedCoefficients(s)) return pictureDamaged(source, s.libraryMessage());
    s.fallback = coefficientFallback(s, mode);
    return std::nullopt;
}

}  // namespace

JpegBlockStamp::JpegBlockStamp() : impl_(std::make_unique<JpegBlockState>()) {}

JpegBlockStamp::JpegBlockStamp(JpegBlockStamp&&) noexcept = default;

Result<JpegBlockStamp> JpegBlockStamp::Read(const QString& source, const QByteArray& bytes,
                                            JpegResults mode, JpegBlockStampPolicy policy) {
    JpegBlockStamp stamp;
    Impl& s = *stamp.impl_;
    s.path = source;
    s.mode = mode;
    s.policy = policy;
    if (std::optional<Failure> failure = readSource(s, source, bytes, mode))
        return std::move(*failure);
    return stamp;
}

JpegBlockStamp::~JpegBlockStamp() = default;

const QString& JpegBlockStamp::Fallback() const {
    return impl_->fallback;
}

const PictureMetadata& JpegBlockStamp::Metadata() const {
    return impl_->metadata;
}

QSize JpegBlockStamp::Size() const {
    return QSize(impl_->width, impl_->height);
}

JpegBlockCoding JpegBlockStamp::LastCoding() const {
    return impl_->lastCoding;
}

int JpegBlockStamp::ReplacedMcus() const {
    return static_cast<int>(impl_->changedMcus.size());
}

namespace {

// Draws the watermark into the blocks it changes (see JpegBlockStamp::Stamp).
std::optional<Failure> stampMark(Impl& s, const WatermarkStyle& style,
                                 const RenderSettings& settings) {
    const QSize whole(s.width, s.height);
    const QRect footprint = WatermarkFootprint(style, settings, whole);
    if (footprint.isEmpty()) return std::nullopt;

    // The footprint's MCUs plus one MCU all round: the smooth chroma
    // upsampling of a decode reads neighbouring samples, so the band's own
    // edge decodes differently from the whole picture's.
    const int columns = ceilDiv(s.width, s.mcuWidth);
    const int rows = ceilDiv(s.height, s.mcuHeight);
    const QRect inner(QPoint(footprint.left() / s.mcuWidth, footprint.top() / s.mcuHeight),
                      QPoint(footprint.right() / s.mcuWidth, footprint.bottom() / s.mcuHeight));
    const QRect band = inner.adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, columns, rows));
    if (static_cast<qint64>(band.width()) * band.height() * kMostOfThePicture.Denominator >
        static_cast<qint64>(columns) * rows * kMostOfThePicture.Numerator) {
        s.fallback = QStringLiteral("the watermark's bounds cover most of the picture");
        return std::nullopt;
    }
    s.changedMcus.clear();
    const qint64 stripMcuRows = std::max<qint64>(
        1, s.policy.StripPixels / (static_cast<qint64>(band.width()) * s.mcuWidth * s.mcuHeight));
    for (int top = band.top(); top <= band.bottom(); top += static_cast<int>(stripMcuRows)) {
        const int bottom = std::min(band.bottom(), top + static_cast<int>(stripMcuRows) - 1);
        if (std::optional<Failure> failure =
                stampStrip(s, band, inner, {top, bottom}, style, settings)) {
            return failure;
        }
        if (!s.fallback.isEmpty()) return std::nullopt;
    }
    // A splice takes the changed MCUs from s.takenBlocks when it writes.
    if (!s.splicing && !takeChangedMcus(s)) return pictureDamaged(s.path, s.libraryMessage());
    return std::nullopt;
}

}  // namespace

std::optional<Failure> JpegBlockStamp::Stamp(const WatermarkStyle& style,
                                             const RenderSettings& settings) {
    Impl& s = *impl_;
    if (!s.fallback.isEmpty()) return std::nullopt;
    if (std::optional<Failure> failure = stampMark(s, style, settings)) return failure;
    if (!s.fallback.isEmpty() || !s.splicing || s.mode != JpegResults::Exact) return std::nullopt;
    // An exact result is finished now rather than when it is written: a
    // value it cannot hold is found while the stamp can still give way.
    if (streamScan(s)) return std::nullopt;
    leaveScan(s);
    if (s.fallback.isEmpty() && !takeChangedMcus(s)) {
        return pictureDamaged(s.path, s.libraryMessage());
    }
    return std::nullopt;
}

std::optional<Failure> JpegBlockStamp::Write(const QString& path, const PictureMetadata& metadata,
                                             const LinkPolicy& links) const {
    const Result<JpegMetadataToWrite> toWrite =
        JpegMetadataFor(metadata, QSize(impl_->width, impl_->height));
    if (!toWrite) return toWrite.Problem();
    QByteArray spliced;
    ResultJob job(*impl_, *toWrite);
    // A splice whose check fails is written from the coefficients instead.
    const bool exact = impl_->mode == JpegResults::Exact;
    const bool isSpliced =
        impl_->splicing &&
        (exact ? streamedResult(*impl_, *toWrite, spliced)
               : splicedResult(*impl_, *toWrite, spliced)) &&
        (!impl_->policy.VerifyResult ||
         ResultHoldsIntended(impl_->bytes, spliced, impl_->scan, replacedBlocks(*impl_),
                             exact ? &impl_->scales : nullptr));
    if (!isSpliced) impl_->lastCoding = JpegBlockCoding::Coefficients;
    if (!isSpliced && impl_->splicing && !readForCoefficientPath(*impl_)) {
        return Failure{QStringLiteral("Cannot write \"%1\": %2")
                           .arg(path, QStringLiteral("the source's coefficients do not read")),
                       QString()};
    }
    if (!isSpliced && !encodeResult(job)) {
        return Failure{QStringLiteral("Cannot write \"%1\": %2")
                           .arg(path, QString::fromLocal8Bit(job.err.message)),
                       QString()};
    }
    const unsigned char* bytes =
        isSpliced ? reinterpret_cast<const unsigned char*>(spliced.constData()) : job.out.data;
    const size_t size = isSpliced ? static_cast<size_t>(spliced.size()) : job.out.size;
    SafeReplace out(EncodeNativePath(path).toStdString(), SafeReplace::InPlace::Allowed, links);
    if (!out.open() || !out.write(bytes, size) || !out.commit()) {
        return Failure{QStringLiteral("Cannot write \"%1\": %2")
                           .arg(path, QString::fromStdString(out.error())),
                       QString(), FailureKindOfErrno(out.errorNumber())};
    }
    return std::nullopt;
}

}  // namespace marquetta
