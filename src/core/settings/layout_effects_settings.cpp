#include "core/settings/layout_effects_settings.h"

#include <algorithm>
#include <cmath>

namespace marquetta {

namespace {

const QString kRelativeSize = QStringLiteral("RelativeSize");
const QString kRelativeSizePercent = QStringLiteral("RelativeSizePercent");
const QString kRotateAboutText = QStringLiteral("RotateAboutText");
const QString kTiled = QStringLiteral("Tiled");
const QString kTileGapPercent = QStringLiteral("TileGapPercent");
const QString kTileStagger = QStringLiteral("TileStagger");
const QString kShadow = QStringLiteral("Shadow");
const QString kShadowOffsetX = QStringLiteral("ShadowOffsetX");
const QString kShadowOffsetY = QStringLiteral("ShadowOffsetY");
const QString kShadowBlur = QStringLiteral("ShadowBlur");
const QString kShadowColor = QStringLiteral("ShadowColor");
const QString kExpandVariables = QStringLiteral("ExpandVariables");
const QString kUseMultiLineText = QStringLiteral("UseMultiLineText");
const QString kMultiLineText = QStringLiteral("MultiLineText");

bool ReadFlag(const IniContent& settings, const QString& key, bool start) {
    return settings.ReadBool(kLayoutEffectsSection, key, start);
}

int ReadBounded(const IniContent& settings, const QString& key, int start, int minimum,
                int maximum) {
    return std::clamp(settings.ReadInteger(kLayoutEffectsSection, key, start), minimum, maximum);
}

double ReadPercent(const IniContent& settings) {
    bool ok = false;
    const double value =
        settings.ReadString(kLayoutEffectsSection, kRelativeSizePercent, QString()).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return EffectLimits::RelativeSizeStart;
    return std::clamp(value, EffectLimits::RelativeSizeMinimum, EffectLimits::RelativeSizeMaximum);
}

}  // namespace

StoredLayoutEffects ReadLayoutEffects(const IniContent& settings) {
    const LayoutEffects start;
    StoredLayoutEffects stored;
    LayoutEffects& effects = stored.Effects;
    stored.RelativeSizeValue = ReadPercent(settings);
    if (ReadFlag(settings, kRelativeSize, false))
        effects.RelativeSizePercent = stored.RelativeSizeValue;
    effects.RotateAboutText = ReadFlag(settings, kRotateAboutText, start.RotateAboutText);
    effects.Tiled = ReadFlag(settings, kTiled, start.Tiled);
    effects.TileGapPercent =
        ReadBounded(settings, kTileGapPercent, start.TileGapPercent, EffectLimits::TileGapMinimum,
                    EffectLimits::TileGapMaximum);
    effects.TileStagger = ReadFlag(settings, kTileStagger, start.TileStagger);
    effects.Shadow = ReadFlag(settings, kShadow, start.Shadow);
    effects.ShadowOffsetX =
        ReadBounded(settings, kShadowOffsetX, start.ShadowOffsetX,
                    EffectLimits::ShadowOffsetMinimum, EffectLimits::ShadowOffsetMaximum);
    effects.ShadowOffsetY =
        ReadBounded(settings, kShadowOffsetY, start.ShadowOffsetY,
                    EffectLimits::ShadowOffsetMinimum, EffectLimits::ShadowOffsetMaximum);
    effects.ShadowBlur =
        ReadBounded(settings, kShadowBlur, start.ShadowBlur, EffectLimits::ShadowBlurMinimum,
                    EffectLimits::ShadowBlurMaximum);
    effects.ShadowColor = static_cast<ARGB>(settings.ReadInteger(
        kLayoutEffectsSection, kShadowColor, static_cast<int>(start.ShadowColor)));
    effects.ExpandVariables = ReadFlag(settings, kExpandVariables, start.ExpandVariables);
    effects.UseMultiLineText = ReadFlag(settings, kUseMultiLineText, start.UseMultiLineText);
    effects.MultiLineText =
        UnescapeLineBreaks(settings.ReadString(kLayoutEffectsSection, kMultiLineText, QString()));
    return stored;
}

void WriteLayoutEffects(IniWrites& writes, const StoredLayoutEffects& stored) {
    const LayoutEffects& effects = stored.Effects;
    const QString& section = kLayoutEffectsSection;
    const bool relative = effects.RelativeSizePercent > 0.0;
    writes.WriteBool(section, kRelativeSize, relative);
    const double percent = relative ? effects.RelativeSizePercent : stored.RelativeSizeValue;
    writes.WriteString(section, kRelativeSizePercent, QString::number(percent, 'g', 12));
    writes.WriteBool(section, kRotateAboutText, effects.RotateAboutText);
    writes.WriteBool(section, kTiled, effects.Tiled);
    writes.WriteInteger(section, kTileGapPercent, effects.TileGapPercent);
    writes.WriteBool(section, kTileStagger, effects.TileStagger);
    writes.WriteBool(section, kShadow, effects.Shadow);
    writes.WriteInteger(section, kShadowOffsetX, effects.ShadowOffsetX);
    writes.WriteInteger(section, kShadowOffsetY, effects.ShadowOffsetY);
    writes.WriteInteger(section, kShadowBlur, effects.ShadowBlur);
    // Written as #AARRGGBB would be, but in the file's hexadecimal notation.
    writes.WriteString(section, kShadowColor,
                       QStringLiteral("0x%1").arg(effects.ShadowColor, 8, 16, QLatin1Char('0')));
    writes.WriteBool(section, kExpandVariables, effects.ExpandVariables);
    writes.WriteBool(section, kUseMultiLineText, effects.UseMultiLineText);
    writes.WriteString(section, kMultiLineText, EscapeLineBreaks(effects.MultiLineText));
}

QString EscapeLineBreaks(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            escaped += QLatin1String("\\\\");
        } else if (c == QLatin1Char('\r')) {
            // "\r\n" is one break; a lone "\r" is one too.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            escaped += QLatin1String("\\n");
        } else if (c == QLatin1Char('\n') || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            escaped += QLatin1String("\\n");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString UnescapeLineBreaks(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == QLatin1Char('n')) {
                plain += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                plain += next;
                ++i;
                continue;
            }
        }
        plain += c;
    }
    return plain;
}

}  // namespace marquetta
