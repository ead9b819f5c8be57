#pragma once

namespace marquetta {

// The quality the formats that take one (lossy WebP, AVIF) encode their
// results with: 1 (smallest file) to 100 (closest to the stamped picture).
constexpr int kMinOutputQuality = 1;
constexpr int kMaxOutputQuality = 100;
// A run's quality when neither the settings file nor the command line chooses.
constexpr int kDefaultOutputQuality = 90;

}  // namespace marquetta
