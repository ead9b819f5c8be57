#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "core/result.h"

namespace marquetta {

// Decodes a texture picture once, for every render that fills with it: any
// picture format the program reads, chosen by the file's content, under the
// same pixel cap as every other picture. A picture with transparency comes
// back as premultiplied ARGB32, every other one as RGB32. The failure's
// message names the file and the cause (a caller adds that the file was meant
// as the texture).
Result<std::shared_ptr<const QImage>> DecodeTextureFile(const QString& fileName);

}  // namespace marquetta
