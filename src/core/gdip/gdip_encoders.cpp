/*
 * Holds the fixed table of image encoders and looks records up in it, by MIME type or by class id.
 * A caller first turns a MIME type into a class id. SaveImageToFile then turns that id back into
 * the record whose Encode function writes the file.
 */
#include "core/gdip/gdip_encoders.h"

#include "core/image/picture_writers.h"

namespace marquetta {

namespace {

// All ids share their first fifteen bytes, so `kind` alone tells the records apart. Each format
// must keep a distinct letter, or FindEncoder returns only the first of the clashing records.
constexpr Clsid MakeClsid(std::uint8_t kind) {
    // "marquetta-encode" with the last byte telling the format apart.
    return {'m', 'a', 'r', 'q', 'u', 'e', 't', 't', 'a', '-', 'e', 'n', 'c', 'o', 'd', kind};
}

const ImageCodecInfo kEncoders[] = {
    {MakeClsid('b'), u"image/bmp", u"BMP", u"*.BMP;*.DIB", &WriteBmpFile},
    {MakeClsid('j'), u"image/jpeg", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", &WriteJpegFile},
    {MakeClsid('p'), u"image/png", u"PNG", u"*.PNG", &WritePngFile},
};

}  // namespace

std::span<const ImageCodecInfo> InstalledImageEncoders() {
    return kEncoders;
}

int LookupEncoderClsid(const QByteArray& mimeType, Clsid& clsid,
                       std::span<const ImageCodecInfo> encoders) {
    int result = -1;
    for (std::size_t i = 0; i < encoders.size(); ++i) {
        // The UTF-16 MIME type is turned into local 8-bit bytes before the comparison. A
        // QByteArray holding "image/png" matches the third record and gives index 2.
        if (QString::fromUtf16(encoders[i].MimeType).toLocal8Bit() == mimeType) {
            clsid = encoders[i].ClassId;
            result = static_cast<int>(i);
        }
    }
    return result;
}

const ImageCodecInfo* FindEncoder(const Clsid& clsid) {
    for (const ImageCodecInfo& encoder : kEncoders) {
        // The first record with an equal id wins here.
        if (encoder.ClassId == clsid) return &encoder;
    }
    return nullptr;
}

}  // namespace marquetta
