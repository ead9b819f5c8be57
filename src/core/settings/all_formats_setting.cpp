/*
 * Maps PictureInputs to one boolean key in the options section and back: any nonzero stored
 * integer means all formats, while 0, a missing key or a value that is not an integer means JPEG
 * and BMP.
 */
#include "core/settings/all_formats_setting.h"

#include "core/settings/stored_controls.h"

namespace marquetta {

namespace {

const QString kAllInputFormatsKey = QStringLiteral("AllInputFormats");

}  // namespace

PictureInputs ReadPictureInputsSetting(const IniContent& settings) {
    return settings.ReadBool(kOptionsSection, kAllInputFormatsKey, false)
               ? PictureInputs::AllFormats
               : PictureInputs::JpegAndBmp;
}

std::optional<Failure> WritePictureInputsSetting(IniFile& settings, PictureInputs inputs) {
    return settings.WriteBool(kOptionsSection, kAllInputFormatsKey,
                              inputs == PictureInputs::AllFormats);
}

}  // namespace marquetta
