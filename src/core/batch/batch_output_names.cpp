#include "core/batch/batch_output_names.h"

#include "core/image/file_name_rules.h"

namespace marquetta {

QString BatchBaseName(const QString& source, bool makeBackup) {
    if (!makeBackup) return source;
    return ChangeFileExt(source, QStringLiteral("_wtm") + ExtractFileExt(source));
}

std::optional<BatchOutputs> BatchOutputNames(const QString& source, int formatIndex,
                                             bool makeBackup) {
    const QString base = BatchBaseName(source, makeBackup);
    const auto as = [&base](const char* extension) {
        return ChangeFileExt(base, QLatin1String(extension));
    };
    switch (static_cast<BatchFormat>(formatIndex)) {
        case BatchFormat::Jpg:
        case BatchFormat::Jpeg:
            return BatchOutputs{as(".jpg"), QString()};
        case BatchFormat::Bmp:
            return BatchOutputs{as(".bmp"), QString()};
        case BatchFormat::Png:
            return BatchOutputs{as(".png"), QString()};
        case BatchFormat::Pdf:
            return BatchOutputs{as(".pdf"), as(".jpg")};
    }
    return std::nullopt;
}

}  // namespace marquetta
