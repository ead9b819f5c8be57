/*
 * Converts Linux file-name bytes to QString and back without losing bytes that are not UTF-8, and
 * asks the file system about names by those bytes. DecodeNativePath keeps each valid UTF-8
 * sequence as text and turns every other byte into U+DC00 plus the byte. EncodeNativePath,
 * HasRawBytes and DisplayPath all use IsEscapedByte to find such units again. The stat queries and
 * ReadLink encode the name just before each system call.
 */
#include "core/native_path.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace marquetta {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// A raw byte is a lone low surrogate: one right after a high surrogate is the
// second half of a character beyond U+FFFF.
bool IsEscapedByte(const QString& path, qsizetype i) {
    // Only bytes 0x80..0xFF are ever escaped, because every byte below 0x80 decodes as itself, so
    // escapes lie in U+DC80..U+DCFF.
    const char16_t unit = path[i].unicode();
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF &&
           (i == 0 || !path[i - 1].isHighSurrogate());
}

// Length of the valid UTF-8 sequence starting at `at`, or 0 when the bytes
// there are not one (overlong forms, surrogates and values past U+10FFFF
// included, as a strict decoder refuses them).
int ValidSequenceLength(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    int length = 0;
    char32_t value = 0;
    // Leads C0 and C1 could only start overlong two-byte forms, and F5..FF only values past
    // U+10FFFF, so both fall to the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input yields 0, so only its lead byte is escaped; its
    // continuation bytes then fail as leads and are escaped one by one.
    if (at + length > bytes.size()) return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Example: ED A0 80 builds 0xD800, a surrogate, and E0 80 80 builds 0, an overlong form, so
    // both return 0.
    if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
        (length == 4 && (value < 0x10000 || value > 0x10FFFF))) {
        return 0;
    }
    return length;
}

}  // namespace

QString DecodeNativePath(const QByteArray& bytes) {
    QString path;
    // No byte yields more than one UTF-16 unit (a four-byte sequence gives two), so this
    // reservation is an upper bound.
    path.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int length = ValidSequenceLength(bytes, at);
        if (length == 0) {
            path +=
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
        } else {
            path += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        }
    }
    return path;
}

QByteArray EncodeNativePath(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!IsEscapedByte(path, i)) continue;
        bytes += QStringView(path).mid(start, i - start).toUtf8();
        bytes += static_cast<char>(path[i].unicode() - kEscapeBase);
        start = i + 1;
    }
    bytes += QStringView(path).mid(start).toUtf8();
    return bytes;
}

bool HasRawBytes(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (IsEscapedByte(path, i)) return true;
    }
    return false;
}

QString DisplayPath(const QString& path) {
    if (!HasRawBytes(path)) return path;
    QString shown;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (IsEscapedByte(path, i)) {
            // Example: the byte 0xE9, held as U+DCE9, is shown as "\xe9".
            shown += QStringLiteral("\\x%1").arg(path[i].unicode() - kEscapeBase, 2, 16,
                                                 QLatin1Char('0'));
        } else {
            shown += path[i];
        }
    }
    return shown;
}

bool PathExists(const QString& path) {
    struct stat st {};
    return ::stat(EncodeNativePath(path).constData(), &st) == 0;
}

bool IsDirectory(const QString& path) {
    struct stat st {};
    return ::stat(EncodeNativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(EncodeNativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSymLink(const QString& path) {
    struct stat st {};
    return ::lstat(EncodeNativePath(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString ReadLink(const QString& path) {
    std::vector<char> target(4096);
    const ssize_t length =
        ::readlink(EncodeNativePath(path).constData(), target.data(), target.size());
    // readlink does not terminate the target. A result that fills the whole buffer may be cut
    // short, so it gives an empty string, as errors and empty results do.
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
    return DecodeNativePath(QByteArray(target.data(), static_cast<qsizetype>(length)));
}

}  // namespace marquetta
