#pragma once

#include <QImage>
#include <QString>

namespace marquetta {

// Each writer writes exactly `path` and replaces an existing file only once the
// new one is completely on disk (SafeReplace): on failure the earlier file is
// untouched and no temporary file is left. Failures throw marquetta::UserError
// naming the file and the cause. Pictures are encoded straight from their rows.

// JPEG through libjpeg-turbo: quality 100, baseline, the library's default
// sampling (4:2:0), JFIF.
void WriteJpegFile(const QImage& picture, const QString& path);

// 24-bit bottom-up BMP, whatever the picture's pixel format.
void WriteBmpFile(const QImage& picture, const QString& path);

// PNG through libspng: 8-bit RGB for an opaque picture, RGBA only when some
// pixel is not opaque; compression tuned for speed at a near-default size.
void WritePngFile(const QImage& picture, const QString& path);

}  // namespace marquetta
