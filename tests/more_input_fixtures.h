#pragma once

// Pictures of the formats beyond JPEG and BMP, written in the tests by the
// formats' own libraries (or Qt), never by the code under test.

#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

namespace moreinputs {

// `picture` as a PNG written by Qt, in the format the picture has.
inline QByteArray QtPng(const QImage& picture) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(picture) ? buffer.data() : QByteArray();
}

// The CRC-32 of PNG chunks (and zlib), bit by bit.
inline quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<uchar>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk: length, type, data, CRC.
inline QByteArray PngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    const auto put32 = [&chunk](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk += char((value >> shift) & 0xFF);
    };
    put32(static_cast<quint32>(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    put32(Crc32(body));
    return chunk;
}

// `png` with `chunks` inserted right after its IHDR chunk.
inline QByteArray WithPngChunks(const QByteArray& png, const QByteArray& chunks) {
    constexpr qsizetype kAfterHeader = 8 + 25;
    return png.left(kAfterHeader) + chunks + png.mid(kAfterHeader);
}

// An iTXt chunk holding an XMP packet, as Adobe's tools write it.
inline QByteArray XmpPngChunk(const QByteArray& packet) {
    return PngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + packet);
}

// How a test TIFF stores its samples.
struct TiffLayout {
    int bits = 8;         // 8 or 16
    bool grey = false;    // one sample, min-is-black
    bool alpha = false;   // a fourth, unassociated alpha sample
    bool cmyk = false;    // four ink samples
    int orientation = 1;  // the Orientation tag
    QByteArray icc{};     // an ICC profile tag, when not empty
    QByteArray xmp{};     // an XMP packet tag, when not empty
};

// One page of `picture` into an open TIFF.
inline void WriteTiffPage(TIFF* tiff, const QImage& source, const TiffLayout& layout) {
    const QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    const int samples = layout.grey ? 1 : (layout.alpha || layout.cmyk ? 4 : 3);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 layout.grey ? PHOTOMETRIC_MINISBLACK
                             : (layout.cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, layout.orientation);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
    if (layout.alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!layout.icc.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(layout.icc.size()),
                     layout.icc.constData());
    if (!layout.xmp.isEmpty())
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(layout.xmp.size()),
                     layout.xmp.constData());
    const int bytes = layout.bits / 8;
    std::vector<unsigned char> row(static_cast<size_t>(picture.width() * samples * bytes));
    for (int y = 0; y < picture.height(); ++y) {
        size_t at = 0;
        const auto put = [&](int value) {
            if (bytes == 2) {
                const uint16_t wide = static_cast<uint16_t>(value * 257);
                std::memcpy(&row[at], &wide, 2);
            } else {
                row[at] = static_cast<unsigned char>(value);
            }
            at += static_cast<size_t>(bytes);
        };
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (layout.grey) {
                put(qRed(p));
            } else if (layout.cmyk) {
                put(255 - qRed(p));
                put(255 - qGreen(p));
                put(255 - qBlue(p));
                put(0);
            } else {
                put(qRed(p));
                put(qGreen(p));
                put(qBlue(p));
                if (layout.alpha) put(qAlpha(p));
            }
        }
        TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFWriteDirectory(tiff);
}

// The pages as a TIFF written by libtiff.
inline QByteArray LibtiffBytes(const QList<QImage>& pages, const TiffLayout& layout = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tif"));
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr) return {};
    for (const QImage& page : pages) WriteTiffPage(tiff, page, layout);
    TIFFClose(tiff);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `picture` as a simple WebP file written by libwebp: lossless, or lossy at
// `quality`.
inline QByteArray LibwebpBytes(const QImage& picture, int quality = -1) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    uint8_t* output = nullptr;
    const size_t size = quality < 0
                            ? WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                                     static_cast<int>(rgba.bytesPerLine()), &output)
                            : WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                             static_cast<int>(rgba.bytesPerLine()),
                                             static_cast<float>(quality), &output);
    const QByteArray bytes(reinterpret_cast<const char*>(output), static_cast<qsizetype>(size));
    WebPFree(output);
    return bytes;
}

// A RIFF chunk: tag, little-endian size, data, a pad byte to an even size.
inline QByteArray RiffChunk(const char* tag, const QByteArray& data) {
    QByteArray chunk(tag, 4);
    for (int i = 0; i < 4; ++i) chunk += char((data.size() >> (8 * i)) & 0xFF);
    chunk += data;
    if (data.size() % 2) chunk += '\0';
    return chunk;
}

// A simple WebP file of `width` × `height` made extended: a VP8X chunk, the
// ICC profile, the picture's own chunk, then EXIF and XMP, as the container
// orders them.
inline QByteArray ExtendedWebp(const QByteArray& simple, int width, int height,
                               const QByteArray& icc, const QByteArray& exif,
                               const QByteArray& xmp) {
    QByteArray header(10, '\0');
    header[0] =
        char((icc.isEmpty() ? 0 : 0x20) | (exif.isEmpty() ? 0 : 0x08) | (xmp.isEmpty() ? 0 : 0x04));
    for (int i = 0; i < 3; ++i) {
        header[4 + i] = char(((width - 1) >> (8 * i)) & 0xFF);
        header[7 + i] = char(((height - 1) >> (8 * i)) & 0xFF);
    }
    QByteArray body = QByteArray("WEBP") + RiffChunk("VP8X", header);
    if (!icc.isEmpty()) body += RiffChunk("ICCP", icc);
    body += simple.mid(12);
    if (!exif.isEmpty()) body += RiffChunk("EXIF", exif);
    if (!xmp.isEmpty()) body += RiffChunk("XMP ", xmp);
    QByteArray file("RIFF");
    for (int i = 0; i < 4; ++i) file += char((body.size() >> (8 * i)) & 0xFF);
    return file + body;
}

// What a test HEIC or AVIF carries besides its picture.
struct HeifExtras {
    int orientation = 1;  // written as the file's own transforms (irot, imir)
    QByteArray exif{};
    QByteArray xmp{};
    QByteArray icc{};
};

// `picture` as a HEIC (HEVC) or AVIF (AV1) file written by libheif at
// quality 95; empty when libheif has no encoder for the format.
inline QByteArray LibheifBytes(const QImage& picture, heif_compression_format format,
                               const HeifExtras& extras = {}) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    QByteArray bytes;
    if (heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 95);
        const bool alpha = picture.hasAlphaChannel();
        const QImage rgba =
            picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        heif_image* image = nullptr;
        heif_image_create(rgba.width(), rgba.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &image);
        heif_image_add_plane(image, heif_channel_interleaved, rgba.width(), rgba.height(), 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgba.height(); ++y)
            std::memcpy(plane + y * stride, rgba.constScanLine(y),
                        static_cast<size_t>(rgba.width() * (alpha ? 4 : 3)));
        if (!extras.icc.isEmpty())
            heif_image_set_raw_color_profile(image, "prof", extras.icc.constData(),
                                             static_cast<size_t>(extras.icc.size()));
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = static_cast<heif_orientation>(extras.orientation);
        heif_image_handle* handle = nullptr;
        if (heif_context_encode_image(context, image, encoder, options, &handle).code ==
            heif_error_Ok) {
            if (!extras.exif.isEmpty())
                heif_context_add_exif_metadata(context, handle, extras.exif.constData(),
                                               static_cast<int>(extras.exif.size()));
            if (!extras.xmp.isEmpty())
                heif_context_add_XMP_metadata(context, handle, extras.xmp.constData(),
                                              static_cast<int>(extras.xmp.size()));
            QTemporaryDir dir;
            const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("t.heif")));
            if (heif_context_write_to_file(context, path.constData()).code == heif_error_Ok) {
                QFile file(QString::fromLocal8Bit(path));
                if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
            }
            heif_image_handle_release(handle);
        }
        heif_encoding_options_free(options);
        heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return bytes;
}

}  // namespace moreinputs
