/*
 * Reads and writes the quality of lossy results as an integer in the "Options" section.
 */
#include "core/settings/output_quality_setting.h"

#include "core/batch/output_quality.h"
#include "core/settings/stored_controls.h"

namespace marquetta {

namespace {

const QString kOutputQualityKey = QStringLiteral("OutputQuality");

}  // namespace

int ReadOutputQuality(const IniContent& settings) {
    const int quality =
        settings.ReadInteger(kOptionsSection, kOutputQualityKey, kDefaultOutputQuality);
    // A value out of range is replaced by the default, not clamped: 0 or 101 gives
    // kDefaultOutputQuality.
    if (quality < kMinOutputQuality || quality > kMaxOutputQuality) return kDefaultOutputQuality;
    return quality;
}

std::optional<Failure> WriteOutputQuality(IniFile& settings, int quality) {
    return settings.WriteInteger(kOptionsSection, kOutputQualityKey, quality);
}

}  // namespace marquetta
