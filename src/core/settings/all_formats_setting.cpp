#include "core/settings/all_formats_setting.h"

#include "core/settings/stored_controls.h"

namespace marquetta {

PictureInputs ReadPictureInputsSetting(const IniContent& settings) {
    return settings.ReadBool(kOptionsSection, QStringLiteral("AllInputFormats"), false)
               ? PictureInputs::AllFormats
               : PictureInputs::JpegAndBmp;
}

}  // namespace marquetta
