#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>
#include <mutex>

class QSvgRenderer;

namespace marquetta {

// A logo file is input from outside like any picture, but a logo is small:
// a file beyond these is refused rather than decoded.
inline constexpr qint64 kLargestLogoFileBytes = qint64{16} << 20;
// Both for a decoded bitmap and for the logo as drawn on a picture.
inline constexpr qint64 kLargestLogoPixels = 25'000'000;

// A logo file read once for every render that draws it: a bitmap (PNG with
// its transparency, or any other format Qt reads) or an SVG drawing, which
// is drawn from its shapes at each size asked for, never from a bitmap
// scaled up. A file that cannot be used keeps the reason, so that each
// render that needs it fails with a message naming the file. Safe to share
// between threads.
class LogoPicture {
  public:
    // Reads `fileName`; never throws.
    static std::shared_ptr<const LogoPicture> Load(const QString& fileName);
    ~LogoPicture();

    const QString& FileName() const { return fileName_; }
    // Why the logo cannot be drawn, naming the file; empty when it can.
    const QString& Problem() const { return problem_; }
    bool IsDrawing() const { return svg_ != nullptr; }
    // The bitmap's size, or the drawing's own size; its aspect is kept.
    QSizeF NaturalSize() const { return natural_; }
    // SHA-256 of the file's bytes, in hexadecimal.
    const QByteArray& ContentHash() const { return contentHash_; }

    // The logo at exactly `size` pixels with `opacity` (0 to 1) applied, as
    // premultiplied ARGB32; a null picture when it cannot be made. The last
    // picture made is kept: a batch draws one size over and over.
    QImage AtSize(QSize size, double opacity) const;

  private:
    LogoPicture() = default;
    // What keeps the file from being used; empty when it was read.
    QString Read();
    QImage Made(QSize size, double opacity) const;

    QString fileName_;
    QString problem_;
    QSizeF natural_;
    QByteArray contentHash_;
    QImage bitmap_;
    std::unique_ptr<QSvgRenderer> svg_;

    mutable std::mutex mutex_;
    mutable QSize keptSize_;
    mutable double keptOpacity_ = -1.0;
    mutable QImage kept_;
};

}  // namespace marquetta
