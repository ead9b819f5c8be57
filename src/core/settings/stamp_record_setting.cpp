/*
 * Reads the StampRecord switch of the Options section; a missing key reads as false.
 */
#include "core/settings/stamp_record_setting.h"

#include "core/settings/stored_controls.h"

namespace marquetta {

bool ReadStampRecordSetting(const IniContent& settings) {
    return settings.ReadBool(kOptionsSection, QStringLiteral("StampRecord"), false);
}

}  // namespace marquetta
