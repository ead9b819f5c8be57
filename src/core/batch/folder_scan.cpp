#include "core/batch/folder_scan.h"

#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cmath>

namespace marquetta {

namespace {

bool isPictureName(const QString& name) {
    // The masks "*.jpg", "*.jpeg" and "*.bmp" matched against the whole name.
    for (const char* extension : {".jpg", ".jpeg", ".bmp"}) {
        if (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) return true;
    }
    return false;
}

// Asks the file system only; a pipe is never opened, so it cannot block.
bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The number rounded to 12 significant digits, as the size text shows it.
double toTwelveDigits(double value) {
    if (value == 0 || !std::isfinite(value)) return value;
    return QString::number(value, 'g', 12).toDouble();
}

}  // namespace

void ScanFolder(const QString& folder, QStringList& files) {
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (!isPictureName(name)) continue;
        const QString path = prefix + name;
        if (isRegularFile(path)) files.append(path);
    }
}

qint64 QueryFileSize(const QString& fileName) {
    struct stat st {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) == -1) {
        return -1;
    }
    return S_ISDIR(st.st_mode) ? 0 : static_cast<qint64>(st.st_size);
}

QString FormatFileSize(double bytes, const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const auto text = [&grouped](double value, int decimals, const char* unit) {
        return grouped.toString(toTwelveDigits(value), 'f', decimals) + QLatin1String(unit);
    };
    constexpr double kKilo = 1024.0;
    if (bytes < 1e3) return text(bytes, 0, " bytes");
    if (bytes < 1e5) return text(bytes / kKilo, 0, " Kb");
    if (bytes < 1e9) return text(bytes / (kKilo * kKilo), 2, " Mb");
    if (bytes < 1e12) return text(bytes / (kKilo * kKilo * kKilo), 2, " Gb");
    if (bytes < 1e15) return text(bytes / (kKilo * kKilo * kKilo * kKilo), 2, " Tb");
    return QStringLiteral("0");
}

}  // namespace marquetta
