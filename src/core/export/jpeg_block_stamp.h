#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

#include "core/errors.h"
#include "core/export/jpeg_results.h"
#include "core/image/picture_metadata.h"
#include "core/image/safe_replace.h"
#include "core/result.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// The libjpeg state of one block stamp.
struct JpegBlockState;

// How a block stamp works; neither choice changes the pixels of a result.
struct JpegBlockStampPolicy {
    // How much of the band under a mark is held at once: it is stamped in
    // strips of whole MCU rows of about this many pixels (at least one row),
    // so that its pictures and coefficients stay a few tens of megabytes
    // however large the mark.
    qint64 StripPixels = qint64{8} << 20;
    // A keep-quality result of a sequential Huffman source takes the source's
    // entropy-coded data and codes only the MCUs the mark changes (and the
    // one after each run of them) anew, with the source's Huffman tables:
    // the scan is walked once for where its MCU rows start, only the band
    // under the mark is decoded from it, and the picture's coefficients are
    // never held. Where that cannot be done (progressive or arithmetic-coded
    // sources, among others), or the splice's check fails, the result is
    // coded whole from the coefficients. An exact result of such a source is
    // streamed from its entropy-coded data in one pass, also without the
    // picture's coefficients: each value is multiplied by its table entry
    // and coded at once with the standard Huffman tables the coefficient
    // path's result has; the source's restart markers stay. Where a value is
    // beyond baseline coding once multiplied, the stamp gives way as it does
    // without the stream.
    bool SpliceScan = true;
    // A spliced (recoded, streamed) result is also decoded whole and
    // compared, block by block, with the source's coefficients (an exact
    // result's dequantised) and the mark's blocks before it is written; where
    // they differ the result is coded from the coefficients. Off by default:
    // it costs two whole decodes.
    bool VerifyResult = false;
};

// How a DCT-domain result was coded: whole from the coefficients, spliced
// from the source's entropy-coded data, coded whole from that data with
// Huffman tables of its own, or (exact) streamed from that data with its
// values dequantised (see JpegBlockStampPolicy::SpliceScan).
enum class JpegBlockCoding { Coefficients, Spliced, Recoded, Streamed };

// A JPEG source stamped in the DCT domain: the blocks the watermark does not
// change are carried over from the source's coefficients; only the band
// under the mark is decoded, drawn on with the whole picture's render and
// encoded again, and only the MCUs whose pixels changed are taken from it.
//
// Where the mode cannot apply to a source (not a JPEG, CMYK or YCCK colours,
// a turned EXIF orientation, a damaged file, coefficients a baseline file
// cannot hold, a quantisation table redefined between scans, progressive
// scans that leave coefficients unfinished; to keep: a table entry the
// encoder cannot divide by, a coefficient under an entry of 0), Fallback()
// says why and the caller re-encodes instead.
class JpegBlockStamp {
  public:
    // Reads the JPEG `source` as coefficients (mode Exact or KeepQuality)
    // from `bytes`, the whole file as it was read once for this stamp: the
    // stamp never reads the file itself. The failure names the file when the
    // bytes cannot be read at all; a source that is not a JPEG by its name or
    // its bytes is a Fallback().
    static Result<JpegBlockStamp> Read(const QString& source, const QByteArray& bytes,
                                       JpegResults mode, JpegBlockStampPolicy policy = {});
    ~JpegBlockStamp();

    JpegBlockStamp(JpegBlockStamp&&) noexcept;
    JpegBlockStamp(const JpegBlockStamp&) = delete;
    JpegBlockStamp& operator=(const JpegBlockStamp&) = delete;
    JpegBlockStamp& operator=(JpegBlockStamp&&) = delete;

    // Why the mode gives way to a re-encode; empty while it applies.
    const QString& Fallback() const;
    // The source's metadata, as the re-encode path reads it.
    const PictureMetadata& Metadata() const;
    // The picture's size; valid while the mode applies.
    QSize Size() const;

    // Draws the watermark into the blocks it changes; an exact result made
    // from the source's scan is streamed here as well (see
    // JpegBlockStampPolicy::SpliceScan). A render failure comes back as it
    // does from DrawWatermark; Fallback() may be set afterwards.
    [[nodiscard]] std::optional<Failure> Stamp(const WatermarkStyle& style,
                                               const RenderSettings& settings);

    // Writes the result to exactly `path` (replaced safely) with `metadata`
    // fitted as the re-encode writer fits it, following the links `links`
    // says. Returns the failure, if any.
    std::optional<Failure> Write(const QString& path, const PictureMetadata& metadata,
                                 const LinkPolicy& links) const;

    // How many MCUs Stamp() replaced; for tests and figures.
    int ReplacedMcus() const;
    // How Write() made its last result; for tests and figures.
    JpegBlockCoding LastCoding() const;

  private:
    JpegBlockStamp();

    std::unique_ptr<JpegBlockState> impl_;
};

}  // namespace marquetta
