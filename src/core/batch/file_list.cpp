/*
 * Splits a list file's bytes into paths at each newline or NUL, decoding each entry as a native
 * path.
 */
#include "core/batch/file_list.h"

#include "core/native_path.h"

namespace marquetta {

QStringList ParseFileList(const QByteArray& bytes, bool nulSeparated) {
    QStringList paths;
    const char separator = nulSeparated ? '\0' : '\n';
    qsizetype start = 0;
    // Runs through start == size so that a last entry without a trailing separator is still taken:
    // "a\nb" yields a, then b.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf(separator, start);
        if (end < 0) end = bytes.size();
        QByteArray entry = bytes.mid(start, end - start);
        if (!nulSeparated && entry.endsWith('\r')) entry.chop(1);
        if (!entry.isEmpty()) paths << DecodeNativePath(entry);
        start = end + 1;
    }
    return paths;
}

}  // namespace marquetta
