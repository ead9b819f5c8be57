/*
 * Keeps one table of picture file extensions and answers questions from it. It finds which format
 * a file name ends in, given whether only JPEG and BMP are taken. It also builds the open dialog's
 * extra entries by grouping adjacent rows that share a caption. Rows with no caption (.jpg, .jpeg,
 * .bmp) are left out of those entries.
 */
#include "core/image/input_formats.h"

#include <QCoreApplication>
#include <QStringList>

namespace marquetta {

namespace {

constexpr InputFormat kInputs[] = {
    {".jpg", InputDecoder::Jpeg, PictureInputs::JpegAndBmp, nullptr},
    {".jpeg", InputDecoder::Jpeg, PictureInputs::JpegAndBmp, nullptr},
    {".bmp", InputDecoder::Bmp, PictureInputs::JpegAndBmp, nullptr},
    {".png", InputDecoder::Png, PictureInputs::AllFormats,
     QT_TRANSLATE_NOOP("marquetta::Pictures", "PNG")},
    {".tif", InputDecoder::Tiff, PictureInputs::AllFormats,
     QT_TRANSLATE_NOOP("marquetta::Pictures", "TIFF")},
    {".tiff", InputDecoder::Tiff, PictureInputs::AllFormats,
     QT_TRANSLATE_NOOP("marquetta::Pictures", "TIFF")},
    {".webp", InputDecoder::Webp, PictureInputs::AllFormats,
     QT_TRANSLATE_NOOP("marquetta::Pictures", "WebP")},
    {".heic", InputDecoder::Heif, PictureInputs::AllFormats,
     QT_TRANSLATE_NOOP("marquetta::Pictures", "HEIC")},
    {".heif", InputDecoder::Heif, PictureInputs::AllFormats,
     QT_TRANSLATE_NOOP("marquetta::Pictures", "HEIC")},
    {".avif", InputDecoder::Heif, PictureInputs::AllFormats,
     QT_TRANSLATE_NOOP("marquetta::Pictures", "AVIF")},
};

}  // namespace

std::span<const InputFormat> InputFormats() {
    return kInputs;
}

const InputFormat* InputFormatOfName(const QString& fileName, PictureInputs inputs) {
    for (const InputFormat& format : kInputs) {
        // With JpegAndBmp, rows taken only with AllFormats are skipped, so "photo.png" gets
        // nullptr; otherwise the first matching row in table order wins.
        if (format.TakenWith == PictureInputs::AllFormats && inputs == PictureInputs::JpegAndBmp)
            continue;
        if (fileName.endsWith(QLatin1String(format.Extension), Qt::CaseInsensitive)) return &format;
    }
    return nullptr;
}

QString MoreInputsDialogEntries() {
    QStringList entries;
    const char* open = nullptr;
    QStringList masks;
    const auto close = [&] {
        if (open == nullptr) return;
        const QString joined = masks.join(QLatin1Char(';'));
        entries << QStringLiteral("%1 (%2)|%2")
                       .arg(QCoreApplication::translate("marquetta::Pictures", open), joined);
        masks.clear();
    };
    for (const InputFormat& format : kInputs) {
        if (format.DialogCaption == nullptr) continue;
        // A change of caption closes the previous entry, so only adjacent rows merge. For example,
        // ".tif" and ".tiff" make one entry, "TIFF (*.tif;*.tiff)|*.tif;*.tiff", before
        // translation.
        if (open == nullptr || qstrcmp(open, format.DialogCaption) != 0) {
            close();
            open = format.DialogCaption;
        }
        masks << QLatin1Char('*') + QLatin1String(format.Extension);
    }
    // Closes the last group; when no row has a caption, open stays null and the result is empty.
    close();
    return entries.join(QLatin1Char('|'));
}

}  // namespace marquetta
