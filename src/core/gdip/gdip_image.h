#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "core/gdip/gdip_base.h"
#include "core/gdip/gdip_encoders.h"

class QIODevice;

namespace marquetta {

namespace gdip_detail {
struct GpImage;
}

// A decoded picture. An image that cannot be loaded has a null handle; every
// operation on it fails quietly with a status.
class TGPImage : public TGdiplusBase {
  public:
    // Any picture format we decode, chosen by the file's content. Embedded
    // colour profiles are never applied, so the flag only records the request.
    TGPImage(const QString& fileName, bool useEmbeddedColorManagement);
    TGPImage(QIODevice* stream, bool useEmbeddedColorManagement);
    // A picture already in memory, encoded as it is by SaveImageToFile.
    explicit TGPImage(const QImage& picture);
    ~TGPImage() override;

    gdip_detail::GpImage* Handle() const { return handle_.get(); }
    Status LastStatus() const { return lastStatus_; }
    // Why the last failure happened, for a message that names the file.
    const QString& LastErrorText() const { return lastErrorText_; }

    unsigned GetImageWidth();
    unsigned GetImageHeight();
    // A new image scaled to exactly width × height (the aspect ratio is not
    // kept). The caller owns it; it carries this image's status.
    std::unique_ptr<TGPImage> GetImageThumbnail(unsigned width, unsigned height);
    Status SaveImageToFile(const QString& fileName, const Clsid& encoder);

  private:
    TGPImage(std::unique_ptr<gdip_detail::GpImage> handle, Status status);
    template <typename DecodeFn>
    void Decode(DecodeFn decode, const QString& name);
    Status Fail(Status status, const QString& why);

    std::unique_ptr<gdip_detail::GpImage> handle_;
    Status lastStatus_ = Ok;
    QString lastErrorText_;
};

}  // namespace marquetta
