/*
 * Derives a batch step's output names from its source. BatchBaseName picks the base,
 * OutputNamesOfBase swaps in the format's extension and adds ".jpg" for formats that keep an
 * intermediate JPEG, and FilesWritten reduces those names to the files really left on disk.
 */
#include "core/batch/batch_output_names.h"

#include <QDir>

#include "core/image/file_name_rules.h"

namespace marquetta {

QString BatchBaseName(const QString& source, bool makeBackup) {
    if (!makeBackup) return source;
    return ChangeFileExt(source, QStringLiteral("_wtm") + ExtractFileExt(source));
}

std::optional<BatchOutputs> BatchOutputNames(const QString& source, int formatIndex,
                                             bool makeBackup) {
    return OutputNamesOfBase(BatchBaseName(source, makeBackup), formatIndex);
}

std::optional<BatchOutputs> OutputNamesOfBase(const QString& base, int formatIndex) {
    const OutputFormat* format = FindOutputFormat(formatIndex);
    if (format == nullptr) return std::nullopt;
    // The intermediate name stays empty unless the format keeps its JPEG, and FilesWritten relies
    // on that emptiness.
    BatchOutputs outputs{ChangeFileExt(base, QLatin1String(format->Extension)), QString()};
    if (format->KeepsIntermediateJpeg) {
        outputs.intermediateJpeg = ChangeFileExt(base, QStringLiteral(".jpg"));
    }
    return outputs;
}

QStringList FilesWritten(const QString& source, const QString& base, int formatIndex) {
    const std::optional<BatchOutputs> outputs = OutputNamesOfBase(base, formatIndex);
    if (!outputs) return {};
    QStringList files{outputs->result};
    // Both names are made absolute against the current folder, so "a.jpg" and "./a.jpg" match.
    // Symbolic links are not followed here.
    if (!outputs->intermediateJpeg.isEmpty() &&
        QDir::current().absoluteFilePath(outputs->intermediateJpeg) !=
            QDir::current().absoluteFilePath(source)) {
        files << outputs->intermediateJpeg;
    }
    return files;
}

}  // namespace marquetta
