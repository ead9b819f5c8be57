#pragma once

#include <QString>
#include <optional>
#include <span>

namespace marquetta {

// The decoders a picture file can go to.
enum class InputDecoder { Jpeg, Bmp };

// One name a picture is taken by: the open dialog's masks, what a folder
// scan and a drop take, and which decoder a picture goes to. A new input
// format is one row here plus its decoder.
struct InputFormat {
    const char* Extension;  // with its dot, lower case; matched without regard to case
    InputDecoder Decoder;
};

// Every name, in the open dialog's order.
std::span<const InputFormat> InputFormats();

// The format a file's name ends in ("*.jpg" also matches ".jpg"), or none.
const InputFormat* InputFormatOfName(const QString& fileName);

// True for a name a folder scan or a drop takes as a picture.
inline bool IsPictureFileName(const QString& fileName) {
    return InputFormatOfName(fileName) != nullptr;
}

}  // namespace marquetta
