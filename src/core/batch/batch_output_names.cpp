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
    const OutputFormat* format = FindOutputFormat(formatIndex);
    if (format == nullptr) return std::nullopt;
    const QString base = BatchBaseName(source, makeBackup);
    BatchOutputs outputs{ChangeFileExt(base, QLatin1String(format->Extension)), QString()};
    if (format->KeepsIntermediateJpeg) {
        outputs.intermediateJpeg = ChangeFileExt(base, QStringLiteral(".jpg"));
    }
    return outputs;
}

QStringList FilesWritten(const QString& source, int formatIndex, bool makeBackup) {
    const std::optional<BatchOutputs> outputs = BatchOutputNames(source, formatIndex, makeBackup);
    if (!outputs) return {};
    QStringList files{outputs->result};
    if (!outputs->intermediateJpeg.isEmpty() &&
        QDir::current().absoluteFilePath(outputs->intermediateJpeg) !=
            QDir::current().absoluteFilePath(source)) {
        files << outputs->intermediateJpeg;
    }
    return files;
}

}  // namespace marquetta
