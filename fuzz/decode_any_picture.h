#pragma once

#include <QImage>
#include <QString>
#include <cstdlib>

#include "core/image/picture_decoders.h"

namespace fuzzing {

// Decodes the file at `path` with every input format taken, as the window and
// marquetta-batch do with the choice on: a decode gives a picture in the
// one pixel format the render takes, and a refusal names the file. Anything
// else aborts, so the fuzzer keeps the input.
inline void decodeAnyPictureOrAbort(const QString& path) {
    const marquetta::Result<marquetta::DecodedPicture> decoded =
        marquetta::LoadDecodedPicture(path, {marquetta::PictureInputs::AllFormats, 0xFF336699u});
    if (!decoded) {
        if (!decoded.Problem().Message.contains(path)) std::abort();
        return;
    }
    if (decoded->Pixels.isNull() || decoded->Pixels.format() != QImage::Format_RGB32) std::abort();
}

}  // namespace fuzzing
