/*
 * Builds a fixed, versioned text of "key=value" lines from the style's and render settings' hash
 * rows, the output encoding, the resize box and the rights, then hashes it with SHA-256 into hex.
 * HashText only appends lines, so the lines come in the order StyleHash adds them. StyleHash walks
 * each row table with one generic lambda that picks how a field is written by its type.
 * StampRecordFor pairs that hash with the program's version.
 */
#include "core/batch/style_hash.h"

#include <QCryptographicHash>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/batch/output_formats.h"
#include "core/watermark/logo_picture.h"

namespace marquetta {

namespace {

// One "key=value" line per value. Text values are quoted with their length
// first, so that no text can pass for another key's line.
class HashText {
  public:
    // The length counts UTF-8 bytes, so the key "text" with the value "ab" gives the line
    // "text=2:ab".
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
    HashText& Add(std::string_view key, float value) {
        return Add(key, static_cast<double>(value));
    }
    // Seventeen significant digits tell any two doubles apart; floats reach here widened to
    // double.
    HashText& Add(std::string_view key, double value) {
        return Line(key, QByteArray::number(value, 'g', 17));
    }
    // Booleans are written as the integers 1 and 0.
    HashText& Add(std::string_view key, bool value) {
        return Add(key, static_cast<long long>(value ? 1 : 0));
    }
    // Colours as eight hexadecimal digits, whatever their alpha.
    HashText& Add(std::string_view key, ARGB value) {
        // Base 16 padded on the left with zeros: 0xFF00 becomes "0000ff00".
        return Line(key, QByteArray::number(value, 16).rightJustified(8, '0'));
    }
    const QByteArray& Text() const { return text_; }

  private:
    HashText& Line(std::string_view key, const QByteArray& value) {
        text_ += QByteArray(key.data(), static_cast<qsizetype>(key.size())) + '=' + value + '\n';
        return *this;
    }

    // The first line names the layout's version, and any change to it changes every hash.
    QByteArray text_ = "marquetta-style-hash 1\n";
};

// An index no format has writes nothing; its hash is the first format's,
// which is what the settings start with.
const OutputFormat& HashedFormat(int formatIndex) {
    // Falling back to the first format makes an unknown index hash like index of that format.
    const OutputFormat* format = FindOutputFormat(formatIndex);
    return format != nullptr ? *format : OutputFormats().front();
}

void AddRights(HashText& text, const MetadataRights& rights) {
    const std::pair<const char*, const QString*> texts[] = {{"rights-creator", &rights.Creator},
                                                            {"rights-copyright", &rights.Copyright},
                                                            {"rights-terms", &rights.UsageTerms},
                                                            {"rights-url", &rights.WebStatement}};
    // Empty texts add no line, and the four keys always come in this order.
    for (const auto& [key, value] : texts) {
        if (!value->isEmpty()) text.Add(key, *value);
    }
    if (rights.RemoveLocation) text.Add("remove-location", true);
}

}  // namespace

QString StyleHash(const WatermarkStyle& style, const RenderSettings& settings, bool randomPlacement,
                  int formatIndex, FitBox resize, int outputQuality,
                  const MetadataRights& rights) {
    HashText text;
    bool randomLineWritten = false;
    // A field with neither a handled type nor kHashedKind adds nothing.
    const auto add = [&](const auto& value, const auto& row) {
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, LayoutEffects>) {
            // Each layout effect's line is its row's, of the field's own type.
            VisitFields(value, [&](const auto& effect, const auto& field, const auto&) {
                // An effect still at its field's start value adds no line unless the field is
                // HashedAtStart.
                if (!field.HashedAtStart && effect == StartValue(field)) return;
                // Enums are hashed by their word, not their number.
                if constexpr (std::is_enum_v<std::remove_cvref_t<decltype(effect)>>) {
                    text.Add(field.HashKey, WordOf(field, effect));
                } else {
                    text.Add(field.HashKey, effect);
                }
            });
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const LogoPicture>>) {
            // Given only with a named logo. One that could not be read
            // hashes as its name alone: such a style stamps nothing.
            if (value) text.Add(row.HashKey, QString::fromLatin1(value->ContentHash()));
        } else if constexpr (kHashedKind<T>) {
            // The first per-file row writes the random-placement line once; with random placement
            // on, no per-file row adds its own value.
            if (row.DrawnPerFile) {
                if (!randomLineWritten) text.Add("random-placement", randomPlacement);
                randomLineWritten = true;
                if (randomPlacement) return;
            }
            // A row without a HashKey adds no value line.
            if (!row.HashKey.empty()) text.Add(row.HashKey, value);
        }
    };
    // Both folds run in row-table order, so reordering a table changes every hash.
    std::apply([&](const auto&... row) { (add(style.*row.Field, row), ...); },
               kWatermarkStyleHashRows);
    std::apply([&](const auto&... row) { (add(settings.*row.Field, row), ...); },
               kRenderSettingsHashRows);
    const OutputFormat& format = HashedFormat(formatIndex);
    text.Add("encoding", QString::fromLatin1(format.HashEncoding));
    // Only formats that take a quality hash it, so a PNG's hash ignores outputQuality.
    if (format.TakesQuality) text.Add("quality", outputQuality);
    // Without a resize box no resize lines appear.
    if (resize.IsOn()) {
        text.Add("resize-width", resize.Width);
        text.Add("resize-height", resize.Height);
    }
    AddRights(text, rights);
    // 32 digest bytes become 64 lowercase hex digits.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.Text(), QCryptographicHash::Sha256).toHex());
}

StampRecord StampRecordFor(const WatermarkStyle& style, const RenderSettings& settings,
                           bool randomPlacement, int formatIndex, FitBox resize,
                           int outputQuality, const MetadataRights& rights) {
    // The version sits beside the hash, not inside it, so the same style hashes alike under any
    // version.
    return {QStringLiteral(MARQUETTA_VERSION),
            StyleHash(style, settings, randomPlacement, formatIndex, resize, outputQuality,
                      rights)};
}

}  // namespace marquetta
