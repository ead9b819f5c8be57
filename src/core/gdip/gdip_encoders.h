#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/errors.h"

namespace marquetta {

// A 16-byte class id that names an image encoder.
using Clsid = std::array<std::uint8_t, 16>;

// Writes `picture` to exactly `fileName`; returns the failure, if any.
using EncodePictureFn = std::optional<Failure> (*)(const QImage& picture, const QString& fileName);

struct ImageCodecInfo {
    Clsid ClassId;
    const char16_t* MimeType;
    const char16_t* FormatDescription;
    const char16_t* FilenameExtension;
    EncodePictureFn Encode;
};

// The encoders this program has, in a fixed order.
std::span<const ImageCodecInfo> InstalledImageEncoders();

// Finds the encoder whose MIME type equals `mimeType` byte for byte (case
// matters). Every record is looked at, so when two match the later one wins.
// Returns its index and fills `clsid`; returns -1 and leaves `clsid` as it was
// when none matches.
int LookupEncoderClsid(const QByteArray& mimeType, Clsid& clsid,
                       std::span<const ImageCodecInfo> encoders = InstalledImageEncoders());

// The encoder with that class id, or null.
const ImageCodecInfo* FindEncoder(const Clsid& clsid);

}  // namespace marquetta
