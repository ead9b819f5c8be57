#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QByteArray>
#include <QImage>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <vector>

namespace testutils {

// How the samples of a test JPEG are stored: the colour spaces other programs
// write, which Qt 6.4 cannot.
enum class JpegInk {
    Rgb,
    Gray,
    CmykAdobe,  // inverted inks with an Adobe marker, as Adobe applications write
    YcckAdobe,  // the same inks, converted to YCCK
    CmykPlain,  // ink amounts without an Adobe marker, no black ink
    RgbStored,  // red, green and blue stored as they are, with an Adobe marker
};

struct JpegEncoding {
    JpegInk ink = JpegInk::Rgb;
    int quality = 95;
    bool progressive = false;
    bool optimize = false;  // Huffman tables fitted to the picture
    // The luma's sampling factors; 0 keeps the library's (2×2, that is 4:2:0).
    int lumaH = 0;
    int lumaV = 0;
    int restartRows = 0;            // a restart marker every this many MCU rows; 0: none
    int restartMcus = 0;            // or every this many MCUs
    bool scanPerComponent = false;  // sequential, each component in a scan of its own
    // The first component coded with the second Huffman tables, the others
    // with the first: the other way round from the library's choice.
    bool swappedHuffmanTables = false;
};

// `picture` written as a JPEG by libjpeg itself.
inline QByteArray libjpegBytes(const QImage& picture, const JpegEncoding& encoding = {}) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const JpegInk ink = encoding.ink;
    const bool fourInks =
        ink == JpegInk::CmykAdobe || ink == JpegInk::YcckAdobe || ink == JpegInk::CmykPlain;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(rgb.width());
    c.image_height = static_cast<JDIMENSION>(rgb.height());
    if (ink == JpegInk::Gray) {
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
    } else if (fourInks) {
        c.input_components = 4;
        c.in_color_space = JCS_CMYK;
    } else {
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
    }
    jpeg_set_defaults(&c);
    if (ink == JpegInk::YcckAdobe) jpeg_set_colorspace(&c, JCS_YCCK);
    if (ink == JpegInk::RgbStored) jpeg_set_colorspace(&c, JCS_RGB);
    // Without the Adobe marker, readers take CMYK as stored ink amounts.
    if (ink == JpegInk::CmykPlain) c.write_Adobe_marker = FALSE;
    jpeg_set_quality(&c, encoding.quality, TRUE);
    if (encoding.lumaH > 0) c.comp_info[0].h_samp_factor = encoding.lumaH;
    if (encoding.lumaV > 0) c.comp_info[0].v_samp_factor = encoding.lumaV;
    c.restart_in_rows = encoding.restartRows;
    if (encoding.restartMcus > 0) c.restart_interval = static_cast<unsigned>(encoding.restartMcus);
    c.optimize_coding = encoding.optimize ? TRUE : FALSE;
    if (encoding.swappedHuffmanTables) {
        for (int i = 0; i < c.num_components; ++i) {
            c.comp_info[i].dc_tbl_no = i == 0 ? 1 : 0;
            c.comp_info[i].ac_tbl_no = i == 0 ? 1 : 0;
        }
    }
    if (encoding.progressive) jpeg_simple_progression(&c);
    // Read by the encoder until it finishes.
    std::vector<jpeg_scan_info> scans;
    if (encoding.scanPerComponent) {
        scans.resize(static_cast<size_t>(c.num_components));
        for (int i = 0; i < c.num_components; ++i) {
            jpeg_scan_info& scan = scans[static_cast<size_t>(i)];
            scan = jpeg_scan_info{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = i;
            scan.Se = DCTSIZE2 - 1;
        }
        c.scan_info = scans.data();
        c.num_scans = c.num_components;
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(rgb.width()) * 4);
    while (c.next_scanline < c.image_height) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(c.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(in[x]), g = qGreen(in[x]), b = qBlue(in[x]);
            if (ink == JpegInk::Gray) {
                row[x] = static_cast<JSAMPLE>(qGray(in[x]));
            } else if (ink == JpegInk::CmykPlain) {
                // Ink amounts: cyan is what red lacks.
                JSAMPLE* p = &row[static_cast<size_t>(x) * 4];
                p[0] = static_cast<JSAMPLE>(255 - r);
                p[1] = static_cast<JSAMPLE>(255 - g);
                p[2] = static_cast<JSAMPLE>(255 - b);
                p[3] = 0;
            } else if (fourInks) {
                // Adobe stores every ink inverted.
                JSAMPLE* p = &row[static_cast<size_t>(x) * 4];
                p[0] = static_cast<JSAMPLE>(r);
                p[1] = static_cast<JSAMPLE>(g);
                p[2] = static_cast<JSAMPLE>(b);
                p[3] = 255;
            } else {
                JSAMPLE* p = &row[static_cast<size_t>(x) * 3];
                p[0] = static_cast<JSAMPLE>(r);
                p[1] = static_cast<JSAMPLE>(g);
                p[2] = static_cast<JSAMPLE>(b);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

// libjpeg's state for libjpegDecode, kept outside the function that calls
// setjmp.
struct LibjpegDecoding {
    struct Err {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    } err{};
    jpeg_decompress_struct d{};
    QImage picture;

    LibjpegDecoding() {
        d.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = [](j_common_ptr cinfo) {
            std::longjmp(reinterpret_cast<Err*>(cinfo->err)->jump, 1);
        };
    }
    ~LibjpegDecoding() { jpeg_destroy_decompress(&d); }
};

inline bool libjpegDecodeInto(LibjpegDecoding& job, const QByteArray& bytes) {
    if (setjmp(job.err.jump)) return false;
    jpeg_create_decompress(&job.d);
    jpeg_mem_src(&job.d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&job.d, TRUE);
    job.d.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&job.d);
    job.picture = QImage(static_cast<int>(job.d.output_width),
                         static_cast<int>(job.d.output_height), QImage::Format_RGB32);
    while (job.d.output_scanline < job.d.output_height) {
        JSAMPROW row = job.picture.scanLine(static_cast<int>(job.d.output_scanline));
        jpeg_read_scanlines(&job.d, &row, 1);
    }
    jpeg_finish_decompress(&job.d);
    return true;
}

// `bytes` decoded by libjpeg with its defaults into Format_RGB32, as the
// program's own decoder does; a null picture when libjpeg refuses them.
inline QImage libjpegDecode(const QByteArray& bytes) {
    auto job = std::make_unique<LibjpegDecoding>();
    return libjpegDecodeInto(*job, bytes) ? job->picture : QImage();
}

// A copy of the JPEG `bytes` whose first block's coefficient `k` (in zigzag
// order's natural position) is set to `value`, quantised: the source a
// decoder reads fine but whose dequantised coefficient may exceed what
// baseline coding at quality 100 can hold.
inline QByteArray withCoefficient(const QByteArray& bytes, int k, JCOEF value) {
    jpeg_decompress_struct d{};
    jpeg_compress_struct c{};
    jpeg_error_mgr derr{}, cerr{};
    d.err = jpeg_std_error(&derr);
    c.err = jpeg_std_error(&cerr);
    jpeg_create_decompress(&d);
    jpeg_create_compress(&c);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
    JBLOCKARRAY rows =
        (*d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&d), arrays[0], 0, 1, TRUE);
    rows[0][0][k] = value;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    jpeg_copy_critical_parameters(&d, &c);
    jpeg_write_coefficients(&c, arrays);
    jpeg_finish_compress(&c);
    jpeg_finish_decompress(&d);
    jpeg_destroy_compress(&c);
    jpeg_destroy_decompress(&d);
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

}  // namespace testutils
