#pragma once

#include <QString>

#include "core/batch/output_quality.h"
#include "core/image/fit_size.h"
#include "core/image/picture_metadata.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// A stable hash (SHA-256, 64 hex digits) of everything that decides the
// pixels a batch draws, for our stamp record:
// - the style's stored values: the text as stored (never expanded), font,
//   font size, outline size, outline, fill and background colours, render
//   quality and smoothing;
// - offsets, angle, mouse placement and the grid placement (with random
//   placement only the fact that it is random: the place drawn differs per
//   file);
// - the texture's file name (not the texture's pixels);
// - every layout effect (relative size, rotation about the text, tiling,
//   shadow, variables, multi-line text), and the logo: its fields, its
//   file's name and the SHA-256 of the file's bytes, so that a changed
//   logo file changes the hash;
// - the pixel encoding of the results: JPEG quality 100 (also inside a
//   PDF), PNG (also a lossless WebP), BMP, and lossy WebP or AVIF with
//   their quality (`outputQuality`, which no other format's hash names);
// - the box results are shrunk to fit in, only while it is on, so that
//   the hashes of runs without it stay as they were.
// Whether metadata is kept, the backup name and the job's shape are left
// out: they change no pixel. The rights (as templates) and the removal of the
// location have lines only when they are set, so that the hashes of runs
// without them stay what they were. The text hashed is a fixed, versioned layout of
// these values, so the same style gives the same hash on every machine. Each
// field's line comes from its struct's rows (kWatermarkStyleHashRows,
// kRenderSettingsHashRows, kLayoutEffectFields), which the compiler holds to
// every field of the struct.
QString StyleHash(const WatermarkStyle& style, const RenderSettings& settings, bool randomPlacement,
                  int formatIndex, FitBox resize = FitBox(),
                  int outputQuality = kDefaultOutputQuality, const MetadataRights& rights = {});

// The record results of such a batch are marked with: this program's
// version and the style's hash.
StampRecord StampRecordFor(const WatermarkStyle& style, const RenderSettings& settings,
                           bool randomPlacement, int formatIndex, FitBox resize = FitBox(),
                           int outputQuality = kDefaultOutputQuality,
                           const MetadataRights& rights = {});

}  // namespace marquetta
