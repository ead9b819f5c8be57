#include "core/batch/style_hash.h"

#include <QCryptographicHash>
#include <string_view>

#include "core/batch/output_formats.h"

namespace marquetta {

namespace {

// One "key=value" line per value. Text values are quoted with their length
// first, so that no text can pass for another key's line.
class HashText {
  public:
    HashText& Add(std::string_view key, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        return Line(key, QByteArray::number(bytes.size()) + ':' + bytes);
    }
    HashText& Add(std::string_view key, long long value) {
        return Line(key, QByteArray::number(value));
    }
    HashText& Add(std::string_view key, int value) {
        return Add(key, static_cast<long long>(value));
    }
    HashText& Add(std::string_view key, double value) {
        return Line(key, QByteArray::number(value, 'g', 17));
    }
    HashText& Add(std::string_view key, bool value) {
        return Add(key, static_cast<long long>(value ? 1 : 0));
    }
    // Colours as eight hexadecimal digits, whatever their alpha.
    HashText& Add(std::string_view key, ARGB value) {
        return Line(key, QByteArray::number(value, 16).rightJustified(8, '0'));
    }
    const QByteArray& Text() const { return text_; }

  private:
    HashText& Line(std::string_view key, const QByteArray& value) {
        text_ += QByteArray(key.data(), static_cast<qsizetype>(key.size())) + '=' + value + '\n';
        return *this;
    }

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
        .Add("border-colour", style.BorderColor)
        .Add("fill-colour", style.InnerColor)
        .Add("background-colour", style.BackgroundColor)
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
    text.Add("texture", settings.TextureFileName);
    // Each layout effect's line is its row's, of the field's own type.
    VisitFields(settings.Effects, [&](const auto& value, const auto& field, const auto&) {
        if (field.HashedAtStart || value != StartValue(field)) text.Add(field.HashKey, value);
    });
    text.Add("encoding", QString::fromLatin1(PixelEncoding(formatIndex)));
    return QString::fromLatin1(
        QCryptographicHash::hash(text.Text(), QCryptographicHash::Sha256).toHex());
}

StampRecord StampRecordFor(const WatermarkStyle& style, const RenderSettings& settings,
                           bool randomPlacement, int formatIndex) {
    return {QStringLiteral(MARQUETTA_VERSION),
            StyleHash(style, settings, randomPlacement, formatIndex)};
}

}  // namespace marquetta
