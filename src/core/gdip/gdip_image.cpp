#include "core/gdip/gdip_image.h"

#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>

#include "core/errors.h"
#include "core/gdip/gdip_handles.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_limits.h"

namespace marquetta {

TGPImage::TGPImage(const QString& fileName, bool) {
    try {
        QImage picture = DecodeAnyPicture(fileName);
        handle_ = std::make_unique<gdip_detail::GpImage>();
        handle_->picture = std::move(picture);
        lastStatus_ = Ok;
    } catch (const UserError& error) {
        lastStatus_ = QFileInfo::exists(fileName) ? UnknownImageFormat : FileNotFound;
        lastErrorText_ = error.message();
    } catch (const std::bad_alloc&) {
        lastStatus_ = OutOfMemory;
        lastErrorText_ = QStringLiteral("Not enough memory to decode \"%1\"").arg(fileName);
    }
}

TGPImage::TGPImage(QIODevice* stream, bool) {
    if (stream == nullptr) {
        lastStatus_ = InvalidParameter;
        return;
    }
    QImageReader reader(stream);
    const QSize size = reader.size();
    if (size.isValid() &&
        static_cast<qint64>(size.width()) * std::abs(size.height()) > kMaxPicturePixels) {
        lastStatus_ = OutOfMemory;
        lastErrorText_ = QStringLiteral("The picture in the stream is too large");
        return;
    }
    reader.setAllocationLimit(0);
    QImage picture = reader.read();
    if (picture.isNull()) {
        lastStatus_ = UnknownImageFormat;
        lastErrorText_ = reader.errorString();
        return;
    }
    handle_ = std::make_unique<gdip_detail::GpImage>();
    handle_->picture = std::move(picture);
    lastStatus_ = Ok;
}

TGPImage::TGPImage(const QImage& picture) {
    if (picture.isNull()) {
        lastStatus_ = InvalidParameter;
        return;
    }
    handle_ = std::make_unique<gdip_detail::GpImage>();
    handle_->picture = picture;
    lastStatus_ = Ok;
}

TGPImage::TGPImage(std::unique_ptr<gdip_detail::GpImage> handle, Status status)
    : handle_(std::move(handle)), lastStatus_(status) {}

TGPImage::~TGPImage() = default;

Status TGPImage::Fail(Status status, const QString& why) {
    lastErrorText_ = why;
    return Keep(lastStatus_, status);
}

unsigned TGPImage::GetImageWidth() {
    if (!handle_) {
        Keep(lastStatus_, InvalidParameter);
        return 0;
    }
    return static_cast<unsigned>(handle_->picture.width());
}

unsigned TGPImage::GetImageHeight() {
    if (!handle_) {
        Keep(lastStatus_, InvalidParameter);
        return 0;
    }
    return static_cast<unsigned>(handle_->picture.height());
}

std::unique_ptr<TGPImage> TGPImage::GetImageThumbnail(unsigned width, unsigned height) {
    std::unique_ptr<gdip_detail::GpImage> thumbnail;
    if (!handle_ || width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) {
        Keep(lastStatus_, InvalidParameter);
    } else {
        thumbnail = std::make_unique<gdip_detail::GpImage>();
        thumbnail->picture =
            handle_->picture.scaled(static_cast<int>(width), static_cast<int>(height),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return std::unique_ptr<TGPImage>(new TGPImage(std::move(thumbnail), lastStatus_));
}

Status TGPImage::SaveImageToFile(const QString& fileName, const Clsid& encoder) {
    if (!handle_) return Fail(InvalidParameter, QStringLiteral("There is no picture to save"));
    const ImageCodecInfo* codec = FindEncoder(encoder);
    if (codec == nullptr) {
        return Fail(UnknownImageFormat,
                    QStringLiteral("No encoder to write \"%1\" with").arg(fileName));
    }
    try {
        codec->Encode(handle_->picture, fileName);
        return Ok;
    } catch (const UserError& error) {
        return Fail(Win32Error, error.message());
    } catch (const std::bad_alloc&) {
        return Fail(OutOfMemory, QStringLiteral("Not enough memory to write \"%1\"").arg(fileName));
    }
}

}  // namespace marquetta
