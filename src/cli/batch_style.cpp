#include "cli/batch_style.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/errors.h"
#include "core/image/picture_decoders.h"
#include "core/settings/ini_file.h"
#include "core/settings/settings_location.h"
#include "core/settings/stored_controls.h"
#include "core/settings/stored_values.h"
#include "core/watermark/font_list.h"

namespace marquetta {

namespace {

// A missing key leaves the window's control at its start value.
int ReadSpinEdit(const IniFile& settings, const char* key) {
    const StoredControl& control = *FindStoredControl(QLatin1String(key));
    return ReadSpinEditValue(settings, control).value_or(control.StartValue);
}

bool ReadCheckBox(const IniFile& settings, const char* key, bool previous) {
    const StoredControl& control = *FindStoredControl(QLatin1String(key));
    return ReadCheckBoxValue(settings, control, previous).value_or(control.StartValue != 0);
}

// The entry of the window's font list that names `family`, whatever its case.
QString InstalledFamily(const QString& family) {
    for (const QString& name : InstalledFontNames()) {
        if (name.compare(family, Qt::CaseInsensitive) == 0 && name != QLatin1String("Default")) {
            return name;
        }
    }
    return {};
}

}  // namespace

BatchStyle StyleFromSettings(const IniFile& settings) {
    BatchStyle batch;
    WatermarkStyle& style = batch.Style;
    const StoredControl& text = *FindStoredControl(QStringLiteral("EdtString"));
    style.WatermarkText =
        ReadEditFieldValue(settings, text).value_or(QLatin1String(text.StartText));
    style.FontSize = static_cast<float>(ReadSpinEdit(settings, "UDFontSize"));
    style.BorderSize = static_cast<float>(ReadSpinEdit(settings, "UDBorderSize"));
    style.BorderColor =
        MakeArgb(ReadSpinEdit(settings, "UDBorderAlpha"), ReadSpinEdit(settings, "UDBorderRed"),
                 ReadSpinEdit(settings, "UDBorderGreen"), ReadSpinEdit(settings, "UDBorderBlue"));
    style.InnerColor =
        MakeArgb(ReadSpinEdit(settings, "UDInnerAlpha"), ReadSpinEdit(settings, "UDInnerRed"),
                 ReadSpinEdit(settings, "UDInnerGreen"), ReadSpinEdit(settings, "UDInnerBlue"));
    style.BackgroundColor =
        MakeArgb(255, ReadSpinEdit(settings, "SpinEdit2"), ReadSpinEdit(settings, "SpinEdit3"),
                 ReadSpinEdit(settings, "SpinEdit4"));
    style.RenderQuality = CompositingQualityHighQuality;
    style.RenderSmoothing = SmoothingModeAntiAlias;

    RenderSettings& render = batch.Settings;
    render.OffsetX = ReadSpinEdit(settings, "SpinEdit1");
    render.OffsetY = ReadSpinEdit(settings, "SpinEdit5");
    // The window's angle field turns anything beyond a full turn back to 0.
    const int angle = ReadSpinEdit(settings, "SpinEdit6");
    render.Angle = angle > 360 || angle < -360 ? 0 : angle;
    const bool fitToWindow = ReadCheckBox(settings, "CheckBox1", false);
    render.MousePlacement = ReadCheckBox(settings, "CheckBox2", fitToWindow);
    return batch;
}

QString DefaultSettingsFile() {
    return SettingsFileLocation(QCoreApplication::applicationDirPath());
}

BatchStyle ResolveBatchStyle(const std::optional<QString>& settingsFile,
                             const StyleOverrides& overrides, bool randomPlacement) {
    QString fileName = DefaultSettingsFile();
    if (settingsFile) {
        fileName = *settingsFile;
        const QFileInfo info(fileName);
        if (!info.isFile()) {
            throw UsageError(
                QStringLiteral("the settings file \"%1\" does not exist").arg(fileName));
        }
    }
    BatchStyle batch = StyleFromSettings(IniFile(fileName));
    WatermarkStyle& style = batch.Style;
    RenderSettings& render = batch.Settings;

    if (overrides.Text) style.WatermarkText = *overrides.Text;
    if (overrides.Size) style.FontSize = static_cast<float>(*overrides.Size);
    if (overrides.Border) style.BorderSize = static_cast<float>(*overrides.Border);
    if (overrides.BorderColor) style.BorderColor = *overrides.BorderColor;
    if (overrides.FillColor) style.InnerColor = *overrides.FillColor;
    if (overrides.Quality) style.RenderQuality = *overrides.Quality;
    if (overrides.Smoothing) style.RenderSmoothing = *overrides.Smoothing;
    if (overrides.Angle) render.Angle = *overrides.Angle;
    if (overrides.Offset) {
        render.OffsetX = overrides.Offset->x();
        render.OffsetY = overrides.Offset->y();
    }
    // Mouse placement from the window would make both a place asked for here
    // and random placement silently ineffective.
    if (overrides.Place || randomPlacement) render.MousePlacement = false;
    if (overrides.Place) {
        render.HorzPlacement = overrides.Place->Horz;
        render.VertPlacement = overrides.Place->Vert;
    }

    if (overrides.Font) {
        style.FontName = InstalledFamily(*overrides.Font);
        if (style.FontName.isEmpty()) {
            throw UsageError(
                QStringLiteral("the font \"%1\" is not installed").arg(*overrides.Font));
        }
    } else {
        style.FontName = PreferredFontName(InstalledFontNames());
        if (style.FontName.isEmpty()) {
            throw UsageError(QStringLiteral("no default font is installed; name one with --font"));
        }
    }

    if (overrides.Texture) {
        // The render would quietly leave the text unfilled; say so before any file is written.
        try {
            DecodeAnyPicture(*overrides.Texture);
        } catch (const UserError& error) {
            throw UsageError(QStringLiteral("the texture cannot be used: %1").arg(error.message()));
        }
        render.TextureFileName = *overrides.Texture;
    }
    return batch;
}

}  // namespace marquetta
