#pragma once

#include <QString>

namespace marquetta {

// The extension of a file name: from the last "." that follows the last "/",
// dot included; empty when there is none. A dot in a folder name is not one.
QString ExtractFileExt(const QString& fileName);

// The name with its extension replaced by `extension`, or with `extension`
// appended when the name has none.
QString ChangeFileExt(const QString& fileName, const QString& extension);

// The part after the last "/": name and extension without the folder.
QString ExtractFileName(const QString& fileName);

}  // namespace marquetta
