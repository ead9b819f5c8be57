/*
 * Reads and writes two JPEG settings in the "Options" section: the results mode, stored by its
 * name, and whether spliced results are verified, stored as a boolean.
 */
#include "core/settings/jpeg_results_setting.h"

#include "core/settings/stored_controls.h"

namespace marquetta {

namespace {

const QString kJpegResultsKey = QStringLiteral("JpegResults");
const QString kVerifyKey = QStringLiteral("VerifyJpegResults");

}  // namespace

JpegResults ReadJpegResults(const IniFile& settings) {
    const QString name = settings.ReadString(kOptionsSection, kJpegResultsKey, QString());
    // Blanks around the stored name are trimmed before the lookup; an empty or unknown name falls
    // back to Reencode.
    return JpegResultsByName(name.trimmed()).value_or(JpegResults::Reencode);
}

std::optional<Failure> WriteJpegResults(IniFile& settings, JpegResults mode) {
    return settings.WriteString(kOptionsSection, kJpegResultsKey, JpegResultsName(mode));
}

bool ReadVerifyJpegResults(const IniContent& settings) {
    return settings.ReadBool(kOptionsSection, kVerifyKey, false);
}

std::optional<Failure> WriteVerifyJpegResults(IniFile& settings, bool verify) {
    return settings.WriteBool(kOptionsSection, kVerifyKey, verify);
}

}  // namespace marquetta
