#include "core/image/result_metadata.h"

#include <QStringDecoder>
#include <exiv2/exiv2.hpp>
#include <new>
#include <string>
#include <vector>

#include "core/image/exif_thumbnail_unlink.h"
#include "core/image/exiv2_setup.h"
#include "core/image/stamp_record.h"

namespace marquetta {

namespace {

// Offset and text of the colour space field in an ICC profile's header.
constexpr qsizetype kIccHeaderSize = 128;
constexpr qsizetype kIccColourSpaceAt = 16;
const QByteArray kIccRgb("RGB ");

// A dimension in the type the file stored it in, so that it keeps its size
// and the block can be written in place.
void SetDimension(Exiv2::ExifData& data, const char* key, int value) {
    const auto tag = data.findKey(Exiv2::ExifKey(key));
    if (tag == data.end()) return;
    if (tag->typeId() == Exiv2::unsignedShort && value <= 0xFFFF) {
        *tag = static_cast<uint16_t>(value);
    } else {
        *tag = static_cast<uint32_t>(value);
    }
}

QByteArray CorrectedExif(const QByteArray& exif, QSize size) {
    Exiv2::ExifData data;
    std::vector<Exiv2::byte> bytes(exif.begin(), exif.end());
    const Exiv2::ByteOrder order =
        Exiv2::ExifParser::decode(data, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (data.empty()) return {};

    const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != data.end()) *orientation = static_cast<uint16_t>(1);
    SetDimension(data, "Exif.Photo.PixelXDimension", size.width());
    SetDimension(data, "Exif.Photo.PixelYDimension", size.height());

    // Written in place where the values keep their sizes, and the thumbnail
    // cut out by hand, so that the offsets inside maker notes stay valid;
    // laid out again (maker notes too) only where that cannot be.
    Exiv2::Blob rebuilt;
    std::vector<Exiv2::byte> inPlace = bytes;
    if (Exiv2::ExifParser::encode(rebuilt, inPlace.data(), static_cast<uint32_t>(inPlace.size()),
                                  order, data) == Exiv2::wmNonIntrusive) {
        QByteArray written(reinterpret_cast<const char*>(inPlace.data()),
                           static_cast<qsizetype>(inPlace.size()));
        if (UnlinkExifThumbnail(written)) return written;
    }
    Exiv2::ExifThumb(data).erase();
    rebuilt.clear();
    if (Exiv2::ExifParser::encode(rebuilt, bytes.data(), static_cast<uint32_t>(bytes.size()), order,
                                  data) == Exiv2::wmNonIntrusive) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    }
    return QByteArray(reinterpret_cast<const char*>(rebuilt.data()),
                      static_cast<qsizetype>(rebuilt.size()));
}

// True when exiv2 can parse the packet.
bool XmpReadable(const QByteArray& xmp) {
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    try {
        return Exiv2::XmpParser::decode(data, xmp.toStdString()) == 0;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// A packet that cannot be parsed is carried as it is only where it names
// nothing a result changes: an orientation, a size or a thumbnail in it
// could no longer fit the result.
bool UnreadableXmpKept(const QByteArray& xmp) {
    for (const char* name : {"Orientation", "ImageWidth", "ImageLength", "PixelXDimension",
                             "PixelYDimension", "Thumbnails"}) {
        if (xmp.contains(name)) return false;
    }
    return true;
}

QByteArray CorrectedXmp(const QByteArray& xmp, QSize size) {
    if (!XmpReadable(xmp)) return UnreadableXmpKept(xmp) ? xmp : QByteArray();
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    if (Exiv2::XmpParser::decode(data, xmp.toStdString()) != 0) return {};

    bool changed = false;
    const auto set = [&](const char* key, long value) {
        const auto property = data.findKey(Exiv2::XmpKey(key));
        if (property == data.end() || property->toLong() == value) return;
        property->setValue(std::to_string(value));
        changed = true;
    };
    set("Xmp.tiff.Orientation", 1);
    set("Xmp.tiff.ImageWidth", size.width());
    set("Xmp.tiff.ImageLength", size.height());
    set("Xmp.exif.PixelXDimension", size.width());
    set("Xmp.exif.PixelYDimension", size.height());
    for (auto property = data.begin(); property != data.end();) {
        if (property->key().rfind("Xmp.xmp.Thumbnails", 0) == 0) {
            property = data.erase(property);
            changed = true;
        } else {
            ++property;
        }
    }
    if (!changed) return xmp;

    std::string packet;
    if (Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat) != 0) return {};
    return QByteArray::fromStdString(packet);
}

// XMP may be stored in UTF-16 or UTF-32, which its first character (a byte
// order mark, or the "<" of its wrapper) tells; PNG's text chunk and JPEG's
// APP1 segment take UTF-8 only, and exiv2 parses UTF-8.
QByteArray XmpAsUtf8(const QByteArray& xmp) {
    struct Wide {
        QByteArray Start;
        QStringConverter::Encoding Encoding;
    };
    // UTF-32 first: its little-endian mark begins as UTF-16's does.
    const Wide kinds[] = {
        {QByteArray("\xFF\xFE\0\0", 4), QStringConverter::Utf32LE},
        {QByteArray("<\0\0\0", 4), QStringConverter::Utf32LE},
        {QByteArray("\0\0\xFE\xFF", 4), QStringConverter::Utf32BE},
        {QByteArray("\0\0\0<", 4), QStringConverter::Utf32BE},
        {QByteArray("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {QByteArray("<\0", 2), QStringConverter::Utf16LE},
        {QByteArray("\xFE\xFF", 2), QStringConverter::Utf16BE},
        {QByteArray("\0<", 2), QStringConverter::Utf16BE},
    };
    for (const Wide& kind : kinds) {
        if (!xmp.startsWith(kind.Start)) continue;
        QStringDecoder decoder(kind.Encoding);
        const QString text = decoder.decode(xmp);
        return decoder.hasError() ? QByteArray() : text.toUtf8();
    }
    return xmp;
}

bool IsRgbProfile(const QByteArray& profile) {
    return profile.size() >= kIccHeaderSize &&
           profile.mid(kIccColourSpaceAt, kIccRgb.size()) == kIccRgb;
}

// One block through exiv2; a block exiv2 rejects is dropped alone.
template <typename Correct>
QByteArray Corrected(const QByteArray& block, QSize size, Correct correct) {
    if (block.isEmpty()) return {};
    try {
        return correct(block, size);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

QStringList MetadataLeftOut(const PictureMetadata& metadata) {
    PrepareExiv2();
    QStringList leftOut;
    if (metadata.IccProfileDropped) {
        leftOut << QStringLiteral(
            "its ICC profile, which cannot be put together (parts missing "
            "or numbered wrongly)");
    }
    const QByteArray xmp = XmpAsUtf8(metadata.Xmp);
    if (!metadata.Xmp.isEmpty() && !XmpReadable(xmp) && (metadata.Stamp || !UnreadableXmpKept(xmp)))
        leftOut << QStringLiteral("its XMP packet, which cannot be read");
    return leftOut;
}

ResultMetadata PrepareResultMetadata(const PictureMetadata& source, QSize size) {
    PrepareExiv2();
    ResultMetadata result;
    result.Exif = Corrected(source.Exif, size, CorrectedExif);
    result.Xmp = Corrected(XmpAsUtf8(source.Xmp), size, CorrectedXmp);
    if (source.Stamp) {
        result.Xmp = XmpWithStampRecord(result.Xmp, *source.Stamp);
        result.StampOnlyXmp = XmpWithStampRecord(QByteArray(), *source.Stamp);
    }
    result.Iptc = source.Iptc;
    if (source.ColourModel == SourceColourModel::Rgb && IsRgbProfile(source.IccProfile))
        result.IccProfile = source.IccProfile;
    return result;
}

}  // namespace marquetta
