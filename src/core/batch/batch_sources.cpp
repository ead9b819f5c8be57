/*
 * Expands the paths named to a batch into sources with bases: a path that is not a folder is kept
 * with an empty base, and a folder is scanned at the chosen depth, each picture found counting
 * from that folder.
 */
#include "core/batch/batch_sources.h"

#include "core/batch/folder_scan.h"
#include "core/batch/folder_tree_scan.h"
#include "core/native_path.h"

namespace marquetta {

QList<BatchSource> CollectSources(const QStringList& paths, QStringList& emptyFolders,
                                  PictureInputs inputs, FolderDepth depth,
                                  const QString& outputFolder) {
    QList<BatchSource> sources;
    for (QString path : paths) {
        if (!IsDirectory(path)) {
            sources << BatchSource{path, QString()};
            continue;
        }
        while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
        QStringList files;
        switch (depth) {
            case FolderDepth::OwnPictures:
                ScanFolder(path, files, inputs);
                break;
            case FolderDepth::WithSubfolders:
                ScanFolderTree(path, files, inputs, outputFolder);
                break;
        }
        // A folder that yields nothing is reported and adds no source.
        if (files.isEmpty()) emptyFolders << path;
        for (const QString& file : files) sources << BatchSource{file, path};
    }
    return sources;
}

}  // namespace marquetta
