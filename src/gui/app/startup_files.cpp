/*
 * Turns command-line arguments into absolute paths, then sorts them for the main window: folders
 * are scanned for pictures, files that WhyNotTaken accepts join the pictures page's list, and the
 * rest are gathered into one warning. The first picture is opened inside ShowingErrors with the
 * window's dialogs.
 */
#include "gui/app/startup_files.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <climits>

#include "core/batch/folder_scan.h"
#include "core/image/input_formats.h"
#include "core/native_path.h"
#include "gui/app/error_boundary.h"
#include "gui/app/frm_main.h"
#include "gui/batch/pictures_page.h"

namespace marquetta {

namespace {

// The current folder by its bytes, so that a relative name under a folder
// whose name is not UTF-8 still opens.
QString CurrentFolder() {
    char buffer[PATH_MAX];
    // If getcwd fails, for instance because the path does not fit the buffer, Qt's own current
    // path is used instead.
    if (::getcwd(buffer, sizeof buffer) == nullptr) return QDir::currentPath();
    return DecodeNativePath(QByteArray(buffer));
}

// Why a path given at start is not opened, or nothing when it is a picture
// the window takes now.
QString WhyNotTaken(const QString& path, PictureInputs inputs) {
    if (!PathExists(path))
        return QCoreApplication::translate("marquetta::StartupFiles", "there is no such file");
    if (!IsRegularFile(path))
        return QCoreApplication::translate("marquetta::StartupFiles", "it is not a file");
    if (IsPictureFileName(path, inputs)) return {};
    // Only while JPEG and BMP alone are taken does a file of a further format get the hint about
    // the option; under AllFormats it falls through to the generic cause.
    if (inputs == PictureInputs::JpegAndBmp && IsPictureFileName(path, PictureInputs::AllFormats)) {
        return QCoreApplication::translate(
            "marquetta::StartupFiles",
            "PNG, TIFF, WebP, HEIC and AVIF pictures open once \"Also take PNG, TIFF, "
            "WebP, HEIC and AVIF pictures\" is checked in the batch settings");
    }
    return QCoreApplication::translate("marquetta::StartupFiles",
                                       "it is not a picture Marquetta opens");
}

}  // namespace

QStringList StartupFiles(int argc, const char* const* argv) {
    const QString folder = CurrentFolder();
    QStringList files;
    for (int index = 1; index < argc; ++index) {
        const QString path = DecodeNativePath(QByteArray(argv[index]));
        // An empty argument is dropped; otherwise it would turn into the current folder itself.
        if (path.isEmpty()) continue;
        // A path without a leading slash is joined as is: "a.jpg" run in /home/u becomes
        // /home/u/a.jpg, and any ".." parts stay in the path.
        files << (path.startsWith(QLatin1Char('/')) ? path : folder + QLatin1Char('/') + path);
    }
    return files;
}

void OpenStartupFiles(TFrmMain& window, const QStringList& paths) {
    if (paths.isEmpty()) return;
    const PictureInputs inputs = window.PictureInputsSetting();
    QStringList pictures;
    QStringList notOpened;
    for (const QString& path : paths) {
        // Folders are checked first, so WhyNotTaken's "it is not a file" is never reached for
        // them.
        if (IsDirectory(path)) {
            ScanFolder(path, pictures, inputs);
            continue;
        }
        const QString why = WhyNotTaken(path, inputs);
        if (why.isEmpty()) {
            pictures << path;
        } else {
            notOpened << QCoreApplication::translate("marquetta::StartupFiles",
                                                     "\"%1\" is not opened: %2.")
                             .arg(DisplayPath(path), why);
        }
    }
    // The list is filled before the first picture opens; without a pictures page the picture still
    // opens.
    if (auto* page = window.findChild<PicturesPage*>()) page->AppendListRows(pictures);
    if (!pictures.isEmpty()) {
        ShowingErrors(window.DialogsSeam(), &window,
                      [&] { return window.OpenWorkingPicture(pictures.first()); });
    }
    if (!notOpened.isEmpty()) {
        // One message holds every refusal, one path per line.
        window.DialogsSeam().Message(&window, MessageKind::Warning,
                                     notOpened.join(QLatin1Char('\n')));
    }
}

}  // namespace marquetta
