#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "core/batch/batch_plan.h"
#include "core/errors.h"
#include "core/image/picture_metadata.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// What drawing one file's mark told.
struct DrawnStamp {
    // A text filled in beyond its limit and cut, named; empty when it fit.
    QString TextNote;
    // The render's failure (a font that is not installed, ...).
    std::optional<Failure> Problem;
};

// The batch's drawing of one file: the text's variables filled in for the
// file (its name, its place in the run, the picture's size and metadata),
// then the mark drawn straight onto `picture`, the decoded source.
DrawnStamp DrawStamp(QImage& picture, const PictureMetadata& metadata, const PlannedFile& file,
                     WatermarkStyle style, RenderSettings settings);

}  // namespace marquetta
