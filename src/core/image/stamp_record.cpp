#include "core/image/stamp_record.h"

#include <QCoreApplication>

#include "core/errors.h"
#include "core/image/input_formats.h"
#include "core/image/jpeg_decoder.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_file.h"
#include "core/metadata/exiv2_door.h"

namespace marquetta {

Result<QByteArray> XmpWithStampRecord(const QByteArray& xmp, const StampRecord& record) {
    const std::optional<QByteArray> packet = XmpWithTexts(
        xmp, {{kStampVersionKey, record.Version}, {kStampStyleHashKey, record.StyleHash}});
    if (!packet) {
        return Failure{QCoreApplication::translate("marquetta::Pictures",
                                                   "The stamp record cannot be written as XMP."),
                       QString()};
    }
    return *packet;
}

std::optional<StampRecord> ReadStampRecord(const QByteArray& xmp) {
    // Most packets are not ours: no parse for them.
    if (!xmp.contains(kStampRecordNamespace)) return std::nullopt;
    const auto values = XmpTexts(xmp, {kStampVersionKey, kStampStyleHashKey});
    if (!values) return std::nullopt;
    StampRecord record{(*values)[0], (*values)[1]};
    if (record.Version.isEmpty() || record.StyleHash.isEmpty()) return std::nullopt;
    return record;
}

std::optional<StampRecord> ReadStampRecordOfFile(const QString& path) {
    // Chosen by the name, as the stamp step's decoder is. A source the run
    // does not take is refused by the stamp step, so every format is looked at.
    const InputFormat* format = InputFormatOfName(path, PictureInputs::AllFormats);
    if (format == nullptr || format->Decoder == InputDecoder::Bmp) return std::nullopt;
    if (format->Decoder == InputDecoder::Jpeg) {
        const Result<PictureFile> file = PictureFile::open(path);
        if (!file) return std::nullopt;
        const Result<PictureMetadata> metadata = readJpegHeaderMetadata(*file);
        if (!metadata) return std::nullopt;
        return ReadStampRecord(metadata->Xmp);
    }
    // These decoders read the metadata only with the picture: a skipped
    // source costs one decode, a stamped one a second.
    const Result<DecodedPicture> decoded =
        LoadDecodedPicture(path, {PictureInputs::AllFormats, qRgb(255, 255, 255)});
    if (!decoded) return std::nullopt;
    return ReadStampRecord(decoded->Metadata.Xmp);
}

}  // namespace marquetta
