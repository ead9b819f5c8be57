#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/image/jpeg_metadata_markers.h"
#include "core/image/picture_metadata.h"
#include "core/image/safe_replace.h"
#include "core/result.h"

namespace marquetta {

// Each writer writes exactly `path` and replaces an existing file only once the
// new one is completely on disk (SafeReplace): on failure the earlier file is
// untouched and no temporary file is left. A failure comes back, naming the
// file and the cause; a full disk or an I/O error is transient. Pictures are encoded straight from
// their rows. `metadata` is the source's, as read; the writers fit it to the result (see
// PrepareResultMetadata). Empty metadata writes exactly the bytes of the
// overload without it, which is what the image encoders call. `links` says
// which links at `path` are followed (see LinkPolicy); the overloads without
// it, and the default, follow every link.

// JPEG through libjpeg-turbo: quality 100, baseline, the library's default
// sampling (4:2:0), JFIF. Carries EXIF and XMP (APP1), the ICC profile (APP2)
// and IPTC (APP13).
std::optional<Failure> WriteJpegFile(const QImage& picture, const QString& path,
                                     const PictureMetadata& metadata,
                                     const LinkPolicy& links = LinkPolicy());
std::optional<Failure> WriteJpegFile(const QImage& picture, const QString& path);

// The metadata every JPEG result of `size` pixels carries, prepared before an
// encoder starts (preparing may fail), then written by the encoder once its
// file has begun.
struct JpegMetadataToWrite {
    std::vector<JpegMarker> markers;
    QByteArray iccProfile;
};
Result<JpegMetadataToWrite> JpegMetadataFor(const PictureMetadata& metadata, QSize size);
void WriteJpegResultMetadata(j_compress_ptr cinfo, const JpegMetadataToWrite& metadata);

// 24-bit bottom-up BMP, whatever the picture's pixel format. A BMP carries no
// metadata.
std::optional<Failure> WriteBmpFile(const QImage& picture, const QString& path,
                                    const LinkPolicy& links);
std::optional<Failure> WriteBmpFile(const QImage& picture, const QString& path);

// PNG through libspng: 8-bit RGB for an opaque picture, RGBA only when some
// pixel is not opaque; compression tuned for speed at a near-default size.
// Carries the ICC profile (iCCP), EXIF (eXIf) and XMP (iTXt
// "XML:com.adobe.xmp"); PNG has no standard place for IPTC.
std::optional<Failure> WritePngFile(const QImage& picture, const QString& path,
                                    const PictureMetadata& metadata,
                                    const LinkPolicy& links = LinkPolicy());
std::optional<Failure> WritePngFile(const QImage& picture, const QString& path);

}  // namespace marquetta
