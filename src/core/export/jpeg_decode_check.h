#pragma once

#include <QString>
#include <optional>

namespace marquetta {

// Why a JPEG file must not go into a PDF unchanged: a PDF reader decodes the
// embedded bytes itself, so scan data that libjpeg can only decode with
// warnings (a file cut short, corrupt data) would show as a grey or garbled
// page. Returns the message (naming the file and the cause), or nothing when
// every scan decodes cleanly. The scans are entropy-decoded without making
// pixels.
std::optional<QString> JpegDecodeProblem(const QString& fileName);

}  // namespace marquetta
