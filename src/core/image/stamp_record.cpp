#include "core/image/stamp_record.h"

#include <QCoreApplication>
#include <exiv2/exiv2.hpp>
#include <new>
#include <string>

#include "core/errors.h"
#include "core/image/exiv2_setup.h"
#include "core/image/input_formats.h"
#include "core/image/jpeg_decoder.h"
#include "core/image/picture_file.h"

namespace marquetta {

namespace {

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QString ValueOf(const Exiv2::XmpData& data, const char* key) {
    const auto property = data.findKey(Exiv2::XmpKey(key));
    if (property == data.end()) return {};
    return QString::fromUtf8(property->toString().c_str());
}

}  // namespace

QByteArray XmpWithStampRecord(const QByteArray& xmp, const StampRecord& record) {
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    try {
        if (!xmp.isEmpty() && Exiv2::XmpParser::decode(data, xmp.toStdString()) != 0) data.clear();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        data.clear();
    }
    data[kStampVersionKey] = Utf8(record.Version);
    data[kStampStyleHashKey] = Utf8(record.StyleHash);
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat) != 0) {
        throw UserError(QCoreApplication::translate("marquetta::Pictures",
                                                    "The stamp record cannot be written as XMP."));
    }
    return QByteArray::fromStdString(packet);
}

std::optional<StampRecord> ReadStampRecord(const QByteArray& xmp) {
    // Most packets are not ours: no parse for them.
    if (!xmp.contains(kStampRecordNamespace)) return std::nullopt;
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    try {
        Exiv2::XmpData data;
        if (Exiv2::XmpParser::decode(data, xmp.toStdString()) != 0) return std::nullopt;
        StampRecord record{ValueOf(data, kStampVersionKey), ValueOf(data, kStampStyleHashKey)};
        if (record.Version.isEmpty() || record.StyleHash.isEmpty()) return std::nullopt;
        return record;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<StampRecord> ReadStampRecordOfFile(const QString& path) {
    // Chosen by the name, as the stamp step's decoder is.
    const InputFormat* format = InputFormatOfName(path);
    if (format == nullptr || format->Decoder != InputDecoder::Jpeg) return std::nullopt;
    try {
        const PictureFile file(path);
        return ReadStampRecord(readJpegHeaderMetadata(file).Xmp);
    } catch (const UserError&) {
        return std::nullopt;
    }
}

}  // namespace marquetta
