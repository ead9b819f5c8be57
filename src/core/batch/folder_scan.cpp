#include "core/batch/folder_scan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "core/image/input_formats.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

// The number rounded to 12 significant digits, as the size text shows it.
double toTwelveDigits(double value) {
    if (value == 0 || !std::isfinite(value)) return value;
    return QString::number(value, 'g', 12).toDouble();
}

}  // namespace

void ScanFolder(const QString& folder, QStringList& files, PictureInputs inputs) {
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Listed by bytes: a name that is not UTF-8 is kept as it is, so it can
    // be opened and written beside.
    DIR* entries = ::opendir(EncodeNativePath(folder).constData());
    if (entries == nullptr) return;
    const qsizetype firstAdded = files.size();
    while (const dirent* entry = ::readdir(entries)) {
        const QString name = DecodeNativePath(QByteArray(entry->d_name));
        if (!IsPictureFileName(name, inputs)) continue;
        const QString path = prefix + name;
        // Asks the file system only; a pipe is never opened, so it cannot block.
        if (IsRegularFile(path)) files.append(path);
    }
    ::closedir(entries);
    // readdir's order differs between file systems and machines; by name
    // without regard to case the list reads as the user expects, and every
    // machine of a shared job numbers the pictures alike. Names that differ
    // only in case keep a fixed order too.
    std::sort(files.begin() + firstAdded, files.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

qint64 QueryFileSize(const QString& fileName) {
    struct stat st {};
    if (fileName.isEmpty() || ::stat(EncodeNativePath(fileName).constData(), &st) == -1) {
        return -1;
    }
    return S_ISDIR(st.st_mode) ? 0 : static_cast<qint64>(st.st_size);
}

QString FormatFileSize(double bytes, const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const auto text = [&grouped](double value, int decimals, const char* unit) {
        return grouped.toString(toTwelveDigits(value), 'f', decimals) +
               QCoreApplication::translate("marquetta::Batch", unit);
    };
    constexpr double kKilo = 1024.0;
    if (bytes < 1e3) return text(bytes, 0, QT_TRANSLATE_NOOP("marquetta::Batch", " bytes"));
    if (bytes < 1e5) return text(bytes / kKilo, 0, QT_TRANSLATE_NOOP("marquetta::Batch", " Kb"));
    if (bytes < 1e9)
        return text(bytes / (kKilo * kKilo), 2, QT_TRANSLATE_NOOP("marquetta::Batch", " Mb"));
    if (bytes < 1e12)
        return text(bytes / (kKilo * kKilo * kKilo), 2,
                    QT_TRANSLATE_NOOP("marquetta::Batch", " Gb"));
    if (bytes < 1e15)
        return text(bytes / (kKilo * kKilo * kKilo * kKilo), 2,
                    QT_TRANSLATE_NOOP("marquetta::Batch", " Tb"));
    return QStringLiteral("0");
}

}  // namespace marquetta
