#pragma once

#include <QRgb>
#include <QString>
#include <optional>
#include <span>

#include "core/image/fit_size.h"

namespace marquetta {

// The decoders a picture file can go to.
enum class InputDecoder { Jpeg, Bmp, Png, Tiff, Webp, Heif };

// Which pictures a folder scan, a drop and a batch run take: JPEG and BMP, or
// also the formats of "Also take PNG, TIFF, WebP, HEIC and AVIF pictures"
// (off unless asked for, so a run takes what it always took).
enum class PictureInputs { JpegAndBmp, AllFormats };

// One name a picture is taken by: the open dialog's masks, what a folder
// scan and a drop take, and which decoder a picture goes to. A new input
// format is one row here plus its decoder.
struct InputFormat {
    const char* Extension;  // with its dot, lower case; matched without regard to case
    InputDecoder Decoder;
    PictureInputs TakenWith;  // JpegAndBmp: always; AllFormats: only when asked for
    // The open dialog's caption for the rows after its own entries; rows in
    // a row with one caption make one entry.
    const char* DialogCaption;
};

// Every name, in the open dialog's order.
std::span<const InputFormat> InputFormats();

// The format a file's name ends in ("*.jpg" also matches ".jpg") among those
// `inputs` takes, or none.
const InputFormat* InputFormatOfName(const QString& fileName, PictureInputs inputs);

// True for a name a folder scan or a drop takes as a picture.
inline bool IsPictureFileName(const QString& fileName, PictureInputs inputs) {
    return InputFormatOfName(fileName, inputs) != nullptr;
}

// The open dialog's entries for the formats beyond JPEG and BMP, each as
// "caption|masks", joined by "|" in the table's order; they follow the
// dialog's own entries.
QString MoreInputsDialogEntries();

// What a decode takes beyond the file: the formats it opens and the colour a
// picture's transparent parts are laid over (the window's background colour).
// With a box that is on, the picture comes back shrunk to fit in it
// (LoadFittedPicture); off, it comes back whole.
struct PictureInputOptions {
    PictureInputs Inputs = PictureInputs::JpegAndBmp;
    QRgb Background = qRgb(255, 255, 255);
    FitBox Fit{};
};

}  // namespace marquetta
