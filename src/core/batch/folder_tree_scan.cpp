/*
 * Walks a folder tree depth first, listing each folder's pictures with ScanFolder before its
 * subfolders in name order. Folders are known by device and inode, so a folder reached a second
 * time by any path is skipped. The folder to leave out is matched by that identity, not by its
 * name. The seen set lives for one ScanFolderTree call and is shared by the whole walk.
 */
#include "core/batch/folder_tree_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "core/batch/folder_scan.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// The real folders directly in `folder`, links to folders left out, sorted
// as ScanFolder sorts pictures.
QStringList Subfolders(const QString& folder) {
    QStringList names;
    DIR* entries = ::opendir(EncodeNativePath(folder).constData());
    if (entries == nullptr) return names;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        struct stat st {};
        // The check does not follow links and goes through the listing's descriptor, so a link to
        // a folder is not a directory here and is never walked.
        if (::fstatat(::dirfd(entries), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) names << DecodeNativePath(name);
    }
    ::closedir(entries);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

std::optional<FolderId> IdOf(const QString& folder) {
    struct stat st {};
    if (::stat(EncodeNativePath(folder).constData(), &st) != 0) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

void Walk(const QString& folder, QStringList& files, PictureInputs inputs,
          const std::optional<FolderId>& notEntered, std::set<FolderId>& seen) {
    const std::optional<FolderId> id = IdOf(folder);
    // A folder that cannot be stat'ed, or whose identity is already in the set, ends this branch.
    if (!id || !seen.insert(*id).second) return;
    ScanFolder(folder, files, inputs);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& name : Subfolders(folder)) {
        const QString subfolder = prefix + name;
        // Comparing identities skips the output folder even under another spelling; when the
        // output folder does not exist, notEntered is empty and nothing is skipped.
        if (notEntered && IdOf(subfolder) == notEntered) continue;
        Walk(subfolder, files, inputs, notEntered, seen);
    }
}

}  // namespace

void ScanFolderTree(const QString& folder, QStringList& files, PictureInputs inputs,
                    const QString& notEntered) {
    std::set<FolderId> seen;
    Walk(folder, files, inputs, notEntered.isEmpty() ? std::nullopt : IdOf(notEntered), seen);
}

}  // namespace marquetta
