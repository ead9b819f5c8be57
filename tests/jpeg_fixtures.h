#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QByteArray>
#include <QImage>
#include <cstdlib>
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
};

struct JpegEncoding {
    JpegInk ink = JpegInk::Rgb;
    int quality = 95;
    bool progressive = false;
    bool optimize = false;  // Huffman tables fitted to the picture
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
    // Without the Adobe marker, readers take CMYK as stored ink amounts.
    if (ink == JpegInk::CmykPlain) c.write_Adobe_marker = FALSE;
    jpeg_set_quality(&c, encoding.quality, TRUE);
    c.optimize_coding = encoding.optimize ? TRUE : FALSE;
    if (encoding.progressive) jpeg_simple_progression(&c);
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

}  // namespace testutils
