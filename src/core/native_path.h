#pragma once

#include <QByteArray>
#include <QString>

namespace marquetta {

// File names on Linux are bytes, not text. Qt turns bytes that are not UTF-8
// into U+FFFD on the way into a QString, so such a name could no longer be
// opened. These two keep every name: valid UTF-8 decodes as text, and each
// byte that is not part of valid UTF-8 becomes the lone surrogate U+DC00 +
// byte, which no valid name contains and which encodes back to that byte.
QString DecodeNativePath(const QByteArray& bytes);
QByteArray EncodeNativePath(const QString& path);

// True when the name holds bytes that are not UTF-8.
bool HasRawBytes(const QString& path);

// The name for messages and lists: each raw byte written as "\xHH".
QString DisplayPath(const QString& path);

// What the file system says of a name, by its bytes (links followed, except
// by IsSymLink and ReadLink). False or empty when the name cannot be looked at.
bool PathExists(const QString& path);
bool IsDirectory(const QString& path);
bool IsRegularFile(const QString& path);
bool IsSymLink(const QString& path);
// The target a symbolic link holds, as written in the link.
QString ReadLink(const QString& path);

}  // namespace marquetta
