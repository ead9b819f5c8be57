#include "core/batch/style_hash.h"

#include <QCryptographicHash>

#include "core/batch/output_formats.h"

namespace marquetta {

namespace {

// One "key=value" line per value. Text values are quoted with their length
// first, so that no text can pass for another key's line.
class HashText {
  public:
    HashText& Add(const char* key, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        text_ += QByteArray(key) + '=' + QByteArray::number(bytes.size()) + ':' + bytes + '\n';
        return *this;
    }
    HashText& Add(const char* key, long long value) {
        text_ += QByteArray(key) + '=' + QByteArray::number(value) + '\n';
        return *this;
    }
    HashText& Add(const char* key, double value) {
        text_ += QByteArray(key) + '=' + QByteArray::number(value, 'g', 17) + '\n';
        return *this;
    }
    HashText& Add(const char* key, bool value) {
        return Add(key, static_cast<long long>(value ? 1 : 0));
    }
    HashText& AddColour(const char* key, ARGB value) {
        text_ +=
            QByteArray(key) + '=' + QByteArray::number(value, 16).rightJustified(8, '0') + '\n';
        return *this;
    }
    const QByteArray& Text() const { return text_; }

  private:
    QByteArray text_ = "marquetta-style-hash 1\n";
};

const char* PixelEncoding(int formatIndex) {
    switch (static_cast<BatchFormat>(formatIndex)) {
        case BatchFormat::Bmp:
            return "bmp";
        case BatchFormat::Png:
            return "png";
        default:
            return "jpeg-quality-100";
    }
}

}  // namespace

QString StyleHash(const WatermarkStyle& style, const RenderSettings& settings, bool randomPlacement,
                  int formatIndex) {
    HashText text;
    text.Add("text", style.WatermarkText)
        .Add("font", style.FontName)
        .Add("font-size", static_cast<double>(style.FontSize))
        .Add("border-size", static_cast<double>(style.BorderSize))
        .AddColour("border-colour", style.BorderColor)
        .AddColour("fill-colour", style.InnerColor)
        .AddColour("background-colour", style.BackgroundColor)
        .Add("quality", static_cast<long long>(style.RenderQuality))
        .Add("smoothing", static_cast<long long>(style.RenderSmoothing))
        .Add("offset-x", static_cast<long long>(settings.OffsetX))
        .Add("offset-y", static_cast<long long>(settings.OffsetY))
        .Add("angle", static_cast<long long>(settings.Angle))
        .Add("mouse-placement", settings.MousePlacement)
        .Add("random-placement", randomPlacement);
    if (!randomPlacement) {
        text.Add("horizontal-placement", static_cast<long long>(settings.HorzPlacement))
            .Add("vertical-placement", static_cast<long long>(settings.VertPlacement));
    }
    const LayoutEffects& effects = settings.Effects;
    text.Add("texture", settings.TextureFileName)
        .Add("relative-size", effects.RelativeSizePercent)
        .Add("rotate-about-text", effects.RotateAboutText)
        .Add("tiled", effects.Tiled)
        .Add("tile-gap", static_cast<long long>(effects.TileGapPercent))
        .Add("tile-stagger", effects.TileStagger)
        .Add("shadow", effects.Shadow)
        .Add("shadow-offset-x", static_cast<long long>(effects.ShadowOffsetX))
        .Add("shadow-offset-y", static_cast<long long>(effects.ShadowOffsetY))
        .Add("shadow-blur", static_cast<long long>(effects.ShadowBlur))
        .AddColour("shadow-colour", effects.ShadowColor)
        .Add("expand-variables", effects.ExpandVariables)
        .Add("use-multi-line-text", effects.UseMultiLineText)
        .Add("multi-line-text", effects.MultiLineText)
        .Add("encoding", QString::fromLatin1(PixelEncoding(formatIndex)));
    return QString::fromLatin1(
        QCryptographicHash::hash(text.Text(), QCryptographicHash::Sha256).toHex());
}

StampRecord StampRecordFor(const WatermarkStyle& style, const RenderSettings& settings,
                           bool randomPlacement, int formatIndex) {
    return {QStringLiteral(MARQUETTA_VERSION),
            StyleHash(style, settings, randomPlacement, formatIndex)};
}

}  // namespace marquetta
