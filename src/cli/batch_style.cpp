#include "cli/batch_style.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/result.h"
#include "core/settings/ini_file.h"
#include "core/settings/layout_effect_options.h"
#include "core/settings/settings_location.h"
#include "core/settings/stamp_record_setting.h"
#include "core/settings/style_keys.h"
#include "core/watermark/font_list.h"
#include "core/watermark/logo_picture.h"
#include "core/watermark/texture_file.h"

namespace marquetta {

namespace {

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
    BatchStyle batch = StyleFromSettings(IniContent::FromFile(fileName));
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
    ApplyOverrides(render.Effects, overrides);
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
        // The settings' font when it is installed, else the window's choice.
        QStringList families = InstalledFontNames();
        families.removeAll(QStringLiteral("Default"));
        style.FontName = StartFontName(families, style.FontName);
        if (style.FontName.isEmpty()) {
            throw UsageError(QStringLiteral("no default font is installed; name one with --font"));
        }
    }

    if (overrides.Texture) render.TextureFileName = *overrides.Texture;
    if (!render.TextureFileName.isEmpty()) {
        // Decoded once for every file; one that cannot be read is told before any file is written.
        Result<std::shared_ptr<const QImage>> texture = DecodeTextureFile(render.TextureFileName);
        if (!texture) {
            throw UsageError(
                QStringLiteral("the texture cannot be used: %1").arg(texture.Problem().Message));
        }
        render.Texture = std::move(*texture);
    }
    // Read once for every file. A logo that cannot be used fails each file
    // with its reason: no picture is written without the logo its style has.
    if (!render.Effects.LogoFile.isEmpty())
        render.Logo = LogoPicture::Load(render.Effects.LogoFile);
    return batch;
}

bool StampRecordSettingOfRun(const std::optional<QString>& settingsFile) {
    return ReadStampRecordSetting(
        IniContent::FromFile(settingsFile.value_or(DefaultSettingsFile())));
}

}  // namespace marquetta
