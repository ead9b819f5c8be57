/*
 * Loads pictures through the decoders, wraps pictures already in memory, and reports the size of,
 * scales and saves them. Every entry point sets or keeps a status instead of throwing. Failures
 * that come with a reason also store it in lastErrorText_ for messages. Both loading constructors
 * go through Decode, which turns a decode failure into UnknownImageFormat and a failed allocation
 * into OutOfMemory.
 */
#include "core/gdip/gdip_image.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <new>

#include "core/gdip/gdip_handles.h"
#include "core/image/picture_decoders.h"
#include "core/result.h"

namespace marquetta {

TGPImage::TGPImage(const QString& fileName, bool) {
    Decode([&] { return DecodeAnyPicture(fileName); }, fileName);
    // A decode failure on a path that does not exist becomes FileNotFound, while an existing file
    // that fails keeps UnknownImageFormat. In both cases the decoder's message stays as the error
    // text.
    if (lastStatus_ == UnknownImageFormat && !QFileInfo::exists(fileName)) {
        lastStatus_ = FileNotFound;
    }
}

TGPImage::TGPImage(QIODevice* stream, bool) {
    if (stream == nullptr) {
        lastStatus_ = InvalidParameter;
        return;
    }
    // A stream has no file name, so this fixed text is the name used in decoder and memory
    // messages.
    const QString name = QStringLiteral("the picture stream");
    Decode([&] { return DecodePictureStream(*stream, name); }, name);
}

// Both loading constructors: a picture that cannot be decoded leaves a null
// handle, a failure status and the reason.
template <typename DecodeFn>
void TGPImage::Decode(DecodeFn decode, const QString& name) {
    // Qt's containers report a failed allocation by throwing; here it is a
    // status like any other.
    try {
        Result<QImage> picture = decode();
        if (!picture) {
            lastStatus_ = UnknownImageFormat;
            // The decoder's own reason becomes the text returned by LastErrorText.
            lastErrorText_ = picture.Problem().Message;
            return;
        }
        handle_ = std::make_unique<gdip_detail::GpImage>();
        handle_->picture = std::move(*picture);
        lastStatus_ = Ok;
    } catch (const std::bad_alloc&) {
        lastStatus_ = OutOfMemory;
        lastErrorText_ =
            QCoreApplication::translate("marquetta::Render", "Not enough memory to decode \"%1\"")
                .arg(name);
    }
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

// Used only by GetImageThumbnail, to hand over a handle, possibly null, together with a chosen
// status.
TGPImage::TGPImage(std::unique_ptr<gdip_detail::GpImage> handle, Status status)
    : handle_(std::move(handle)), lastStatus_(status) {}

TGPImage::~TGPImage() = default;

Status TGPImage::Fail(Status status, const QString& why) {
    lastErrorText_ = why;
    // Stores the reason unconditionally, keeps the status by the base rule, and returns the status
    // it was given so callers can return it directly.
    return Keep(lastStatus_, status);
}

unsigned TGPImage::GetImageWidth() {
    if (!handle_) {
        // An image without a picture reports 0 and keeps InvalidParameter.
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
    // Each side must be from 1 to 32767. This also keeps the casts to int below from overflowing.
    if (!handle_ || width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) {
        Keep(lastStatus_, InvalidParameter);
    } else {
        thumbnail = std::make_unique<gdip_detail::GpImage>();
        thumbnail->picture =
            handle_->picture.scaled(static_cast<int>(width), static_cast<int>(height),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // On failure the new image has a null handle and the InvalidParameter just kept. On success it
    // holds the scaled picture and this image's current status, which is Ok unless an earlier
    // failure was kept.
    return std::unique_ptr<TGPImage>(new TGPImage(std::move(thumbnail), lastStatus_));
}

Status TGPImage::SaveImageToFile(const QString& fileName, const Clsid& encoder) {
    if (!handle_)
        return Fail(InvalidParameter, QCoreApplication::translate("marquetta::Render",
                                                                  "There is no picture to save"));
    // The class id usually comes from LookupEncoderClsid. An id not in the table gives
    // UnknownImageFormat.
    const ImageCodecInfo* codec = FindEncoder(encoder);
    if (codec == nullptr) {
        return Fail(UnknownImageFormat, QCoreApplication::translate(
                                            "marquetta::Render", "No encoder to write \"%1\" with")
                                            .arg(fileName));
    }
    try {
        // Any failure the encoder reports is returned as Win32Error, carrying the encoder's
        // message as the error text.
        if (const std::optional<Failure> failure = codec->Encode(handle_->picture, fileName))
            return Fail(Win32Error, failure->Message);
        return Ok;
    } catch (const std::bad_alloc&) {
        return Fail(OutOfMemory, QCoreApplication::translate("marquetta::Render",
                                                             "Not enough memory to write \"%1\"")
                                     .arg(fileName));
    }
}

}  // namespace marquetta
