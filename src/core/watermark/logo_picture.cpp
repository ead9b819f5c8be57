/*
 * Reads a logo file into either an SVG renderer or a premultiplied ARGB bitmap, within caps on
 * file bytes and pixels, and renders it at a requested size and opacity. Load runs Read and turns
 * running out of memory into a message. On any problem it prefixes the quoted path and drops
 * whatever was partly loaded, so a failed logo keeps only its problem text. A SHA-256 hex of the
 * bytes read is kept as the content hash. AtSize refuses failed logos and oversized requests.
 * Under the mutex it reuses the one image last made when size and opacity match, and otherwise
 * calls Made.
 */
#include "core/watermark/logo_picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <new>

#include "core/errors.h"
#include "core/image/picture_file.h"

namespace marquetta {

namespace {

// An SVG drawing, compressed or not, by its first bytes: a gzip stream, or
// markup that opens an <svg> element near its start.
bool LooksLikeSvg(const QByteArray& bytes) {
    if (bytes.startsWith("\x1f\x8b")) return true;
    QByteArray head = bytes.left(4096);
    if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
    // Only the first 4096 bytes are searched, so an <svg> element opened later falls through to
    // the image reader.
    return head.trimmed().startsWith('<') && head.contains("<svg");
}

// The product is taken in 64 bits so large sides cannot overflow; a zero or negative side fails.
bool FitsTheCap(QSize size) {
    return size.width() > 0 && size.height() > 0 &&
           static_cast<qint64>(size.width()) * size.height() <= kLargestLogoPixels;
}

}  // namespace

std::shared_ptr<const LogoPicture> LogoPicture::Load(const QString& fileName) {
    std::shared_ptr<LogoPicture> logo(new LogoPicture);
    logo->fileName_ = fileName;
    try {
        // Read returns an empty string on success and the reason otherwise.
        logo->problem_ = logo->Read();
    } catch (const std::bad_alloc&) {
        logo->problem_ =
            QCoreApplication::translate("marquetta::Render", "Not enough memory to read it.");
    }
    if (!logo->problem_.isEmpty()) {
        logo->problem_ =
            QCoreApplication::translate("marquetta::Render", "The logo %1 cannot be used: %2")
                .arg(quotedPath(fileName), logo->problem_);
        // Both are cleared so no partly loaded picture survives a failure; AtSize also checks
        // problem_.
        logo->bitmap_ = QImage();
        logo->svg_.reset();
    }
    return logo;
}

LogoPicture::~LogoPicture() = default;

QString LogoPicture::Read() {
    const Result<PictureFile> opened = PictureFile::open(fileName_);
    if (!opened) return opened.Problem().Text();
    const PictureFile& file = *opened;
    if (file.size() > kLargestLogoFileBytes) {
        return QCoreApplication::translate(
                   "marquetta::Render",
                   "the file has %1 bytes, more than the %2 MB a logo may have")
            .arg(file.size())
            .arg(kLargestLogoFileBytes >> 20);
    }
    const Result<QByteArray> read = readWhole(file, kLargestLogoFileBytes + 1);
    if (!read) return read.Problem().Text();
    const QByteArray& bytes = *read;
    contentHash_ = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();

    if (LooksLikeSvg(bytes)) {
        svg_ = std::make_unique<QSvgRenderer>(bytes);
        if (!svg_->isValid())
            return QCoreApplication::translate("marquetta::Render",
                                               "it is not an SVG drawing that can be drawn");
        natural_ = svg_->viewBoxF().size();
        // The view box is preferred; the default size serves when there is none.
        if (natural_.isEmpty()) natural_ = svg_->defaultSize();
        if (natural_.isEmpty())
            return QCoreApplication::translate("marquetta::Render", "the SVG drawing has no size");
        return QString();
    }

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in megabytes: four bytes per pixel of the cap, plus one so the rounding down
    // cannot go below it.
    reader.setAllocationLimit(static_cast<int>(kLargestLogoPixels * 4 / (1024 * 1024) + 1));
    if (!reader.canRead())
        return QCoreApplication::translate("marquetta::Render",
                                           "it is neither a picture nor an SVG drawing");
    // A size from the header is checked before decoding, so an oversized picture is refused
    // without being allocated; an unknown size is caught after decoding below.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !FitsTheCap(claimed)) {
        return QCoreApplication::translate(
                   "marquetta::Render",
                   "it is %1 × %2 pixels, more than the %3 megapixels a logo may have")
            .arg(claimed.width())
            .arg(claimed.height())
            .arg(kLargestLogoPixels / 1'000'000);
    }
    QImage image = reader.read();
    if (image.isNull())
        return QCoreApplication::translate("marquetta::Render", "it cannot be decoded: %1")
            .arg(reader.errorString());
    if (!FitsTheCap(image.size())) {
        return QCoreApplication::translate(
                   "marquetta::Render",
                   "it is %1 × %2 pixels, more than the %3 megapixels a logo may have")
            .arg(image.width())
            .arg(image.height())
            .arg(kLargestLogoPixels / 1'000'000);
    }
    bitmap_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null result means the conversion could not allocate; Load catches the exception and
    // reports it as lack of memory.
    if (bitmap_.isNull()) throw std::bad_alloc();
    natural_ = QSizeF(bitmap_.size());
    return QString();
}

QImage LogoPicture::AtSize(QSize size, double opacity) const {
    if (!problem_.isEmpty() || !FitsTheCap(size)) return {};
    const std::lock_guard lock(mutex_);
    // Only one image is kept, so alternating sizes or opacities remake it each time; opacity is
    // compared exactly.
    if (size != keptSize_ || opacity != keptOpacity_) {
        kept_ = Made(size, opacity);
        keptSize_ = size;
        keptOpacity_ = opacity;
    }
    return kept_;
}

QImage LogoPicture::Made(QSize size, double opacity) const {
    QImage made(size, QImage::Format_ARGB32_Premultiplied);
    // A null image, from a failed allocation, is returned as is and so also stays in AtSize's
    // copy.
    if (made.isNull()) return made;
    made.fill(Qt::transparent);
    QPainter painter(&made);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    if (svg_) {
        svg_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    } else if (size == bitmap_.size()) {
        painter.drawImage(0, 0, bitmap_);
    } else {
        // An area-averaging reduction keeps a large bitmap's detail from
        // turning to noise, which a filtered draw alone would do.
        painter.drawImage(0, 0,
                          bitmap_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return made;
}

}  // namespace marquetta
