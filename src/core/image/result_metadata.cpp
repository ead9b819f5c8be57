#include "core/image/result_metadata.h"

#include <QStringDecoder>
#include <optional>

#include "core/image/exif_embedded_pictures.h"
#include "core/image/exif_in_place.h"
#include "core/image/extended_xmp.h"
#include "core/image/photoshop_resources.h"
#include "core/image/result_rights.h"
#include "core/image/stamp_record.h"
#include "core/metadata/exiv2_door.h"

namespace marquetta {

namespace {

// Offset and text of the colour space field in an ICC profile's header.
constexpr qsizetype kIccHeaderSize = 128;
constexpr qsizetype kIccColourSpaceAt = 16;
const QByteArray kIccRgb("RGB ");

// A packet that cannot be parsed is carried as it is only where it names
// nothing a result changes: an orientation, a size or a picture in it could
// no longer fit the result.
bool UnreadableXmpKept(const QByteArray& xmp) {
    for (const char* name : {"Orientation", "ImageWidth", "ImageLength", "PixelXDimension",
                             "PixelYDimension", "Thumbnails", "http://ns.adobe.com/xap/1.0/g/img/",
                             "http://ns.google.com/photos/1.0/image/"}) {
        if (xmp.contains(name)) return false;
    }
    return true;
}

// Our corrections where exiv2 can parse the packet; otherwise the packet as
// it is, or nothing, as UnreadableXmpKept decides.
QByteArray CorrectedXmp(const QByteArray& xmp, QSize size) {
    if (xmp.isEmpty()) return {};
    const std::optional<QByteArray> corrected = XmpForUprightResult(xmp, size);
    if (!corrected) return UnreadableXmpKept(xmp) ? xmp : QByteArray();
    return *corrected;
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

// The source's extension for `result`'s packet (already corrected), fitted
// as the packet was; its GUID changes with it and the packet then names the
// new one. Nothing is carried where the extension cannot be put together or
// parsed, or the packet cannot take the new GUID.
void FitExtendedXmp(const PictureMetadata& source, QSize size, ResultMetadata& result) {
    if (source.ExtendedXmpChunks.isEmpty() || result.Xmp.isEmpty()) return;
    QByteArray guid = ExtendedXmpGuidNamedBy(result.Xmp);
    const std::optional<QByteArray> extension =
        AssembledExtendedXmp(source.ExtendedXmpChunks, guid);
    if (!extension) return;
    const QByteArray fitted = CorrectedXmp(*extension, size);
    if (fitted.isEmpty()) return;
    if (fitted != *extension) {
        guid = ExtendedXmpGuid(fitted);
        if (!XmpParses(result.Xmp)) return;
        const std::optional<QByteArray> named =
            XmpWithTexts(result.Xmp, {{"Xmp.xmpNote.HasExtendedXMP", QString::fromLatin1(guid)}});
        if (!named) return;
        result.Xmp = *named;
    }
    result.ExtendedXmp = fitted;
    result.ExtendedXmpGuid = guid;
}

bool IsRgbProfile(const QByteArray& profile) {
    return profile.size() >= kIccHeaderSize &&
           profile.mid(kIccColourSpaceAt, kIccRgb.size()) == kIccRgb;
}

}  // namespace

QStringList MetadataLeftOut(const PictureMetadata& metadata) {
    QStringList leftOut;
    if (metadata.IccProfileDropped) {
        leftOut << QStringLiteral(
            "its ICC profile, which cannot be put together (parts missing "
            "or numbered wrongly)");
    }
    const QByteArray xmp = XmpAsUtf8(metadata.Xmp);
    if (!metadata.Xmp.isEmpty() && !XmpParses(xmp) && (metadata.Stamp || !UnreadableXmpKept(xmp)))
        leftOut << QStringLiteral("its XMP packet, which cannot be read");
    if (!metadata.ExtendedXmpChunks.isEmpty() &&
        !AssembledExtendedXmp(metadata.ExtendedXmpChunks, ExtendedXmpGuidNamedBy(xmp))) {
        leftOut << QStringLiteral(
            "its extended XMP, which is incomplete or not named by its XMP packet");
    }
    return leftOut;
}

Result<ResultMetadata> PrepareResultMetadata(const PictureMetadata& source, QSize size) {
    ResultMetadata result;
    if (!source.Exif.isEmpty()) {
        const std::optional<QByteArray> inPlace = UprightExifInPlace(source.Exif, size);
        result.Exif = inPlace ? *inPlace : ExifForUprightResult(source.Exif, size);
    }
    ClearEmbeddedPictures(result.Exif);
    result.Xmp = CorrectedXmp(XmpAsUtf8(source.Xmp), size);
    FitExtendedXmp(source, size, result);
    if (source.Stamp) {
        Result<QByteArray> stamped = XmpWithStampRecord(result.Xmp, *source.Stamp);
        if (!stamped) return stamped.Problem();
        result.Xmp = std::move(*stamped);
        Result<QByteArray> stampOnly = XmpWithStampRecord(QByteArray(), *source.Stamp);
        if (!stampOnly) return stampOnly.Problem();
        result.StampOnlyXmp = std::move(*stampOnly);
    }
    result.Iptc = source.Iptc;
    if (source.ColourModel == SourceColourModel::Rgb && IsRgbProfile(source.IccProfile))
        result.IccProfile = source.IccProfile;
    result.Ducky = source.Ducky;
    result.PhotoshopResources =
        PhotoshopResourcesForResult(source.PhotoshopResources, result.IccProfile);
    if (source.Rights) {
        if (std::optional<Failure> failure = ApplyMetadataRights(result, *source.Rights))
            return std::move(*failure);
    }
    return result;
}

}  // namespace marquetta
