/*
 * File-name helpers that split only on '/', so they expect paths written with Qt's separator.
 */
#include "core/image/file_name_rules.h"

namespace marquetta {

namespace {

qsizetype extensionStart(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    // Also rejects a name with no dot (-1). For "a.b/c", the dot at 1 comes before the slash at 3,
    // so there is no extension.
    return dot > slash ? dot : -1;
}

}  // namespace

QString ExtractFileExt(const QString& fileName) {
    const qsizetype start = extensionStart(fileName);
    return start < 0 ? QString() : fileName.mid(start);
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
    const qsizetype start = extensionStart(fileName);
    return (start < 0 ? fileName : fileName.left(start)) + extension;
}

QString ExtractFileName(const QString& fileName) {
    // With no slash, lastIndexOf gives -1, and the whole name is kept.
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace marquetta
