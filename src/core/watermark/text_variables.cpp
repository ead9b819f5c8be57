/*
 * Fills the {name} variables of a watermark text from a picture's file, size, metadata, batch
 * position and date, and keeps the result within the settings file's string limit. WalkVariables
 * is the single scanner for ExpandTextVariables, which appends literals and values, and for
 * UnknownTextVariables, which only collects the names VariableValue rejects. PrepareWatermarkText
 * picks the template, expands it and writes it back into the style as the one-line text.
 */
#include "core/watermark/text_variables.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringView>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/metadata/exiv2_door.h"
#include "core/native_path.h"
#include "core/settings/ini_syntax.h"
#include "core/watermark/metadata_values.h"

namespace marquetta {

namespace {

const QString kExifPrefix = QStringLiteral("exif:");
const QString kDatePrefix = QStringLiteral("date:");
const QString kIsoDate = QStringLiteral("yyyy-MM-dd");

// The value of the variable `name` (between the braces), or nothing when the
// name is unknown. A metadata value is read for `maxLength` characters and
// one more at most; the others are short.
std::optional<QString> VariableValue(const QString& name, const TextVariableSource& source,
                                     qsizetype maxLength) {
    const QFileInfo file(source.FileName);
    // Without a file, the file, ext and folder variables give an empty string rather than nothing,
    // so they count as known and simply vanish.
    const bool hasFile = !source.FileName.isEmpty();
    const bool hasPicture = !source.PictureSize.isEmpty();
    if (name == QLatin1String("file"))
        return hasFile ? DisplayPath(file.completeBaseName()) : QString();
    if (name == QLatin1String("ext")) return hasFile ? DisplayPath(file.suffix()) : QString();
    if (name == QLatin1String("folder")) {
        // This is the name of the folder holding the file: for /a/b/pic.jpg, absolutePath is /a/b
        // and its fileName is b.
        return hasFile ? DisplayPath(QFileInfo(file.absolutePath()).fileName()) : QString();
    }
    if (name == QLatin1String("date")) return source.Today.toString(kIsoDate);
    if (name.startsWith(kDatePrefix)) {
        const QString format = name.mid(kDatePrefix.size());
        // {date:} with an empty format falls back to the ISO date, the same as {date}.
        return source.Today.toString(format.isEmpty() ? kIsoDate : format);
    }
    if (name == QLatin1String("width")) {
        return hasPicture ? QString::number(source.PictureSize.width()) : QString();
    }
    if (name == QLatin1String("height")) {
        return hasPicture ? QString::number(source.PictureSize.height()) : QString();
    }
    if (name == QLatin1String("n")) return QString::number(source.Position);
    if (name == QLatin1String("br")) return QStringLiteral("\n");
    if (name.startsWith(kExifPrefix)) {
        const MetadataKeys keys = KeysFor(name.mid(kExifPrefix.size()));
        // A tag that maps to no keys counts as unknown and stays as written. EXIF is tried first,
        // and XMP only when the EXIF value is empty.
        if (keys.Exif.empty() && keys.Xmp.empty()) return std::nullopt;
        const QString exif = ExifValue(source.Metadata.Exif, keys.Exif, maxLength);
        return exif.isEmpty() ? XmpValue(source.Metadata.Xmp, keys.Xmp, maxLength) : exif;
    }
    return std::nullopt;
}

// Walks the text once: `literal` receives the text between variables and the
// braces of {{ and }}, `variable` each "{name}" with its name.
template <typename Literal, typename Variable>
void WalkVariables(const QString& text, Literal literal, Variable variable) {
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        // Doubled braces are checked before a lone one, so "{{x}}" gives the literal "{x}" and no
        // variable.
        const bool doubled = at + 1 < text.size() && text[at + 1] == c;
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && doubled) {
            literal(QString(c));
            at += 2;
            continue;
        }
        if (c == QLatin1Char('{')) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), at + 1);
            const qsizetype nextOpen = text.indexOf(QLatin1Char('{'), at + 1);
            // A variable needs a closing brace with no other { before it: in "{a{b}" the first {
            // is literal and {b} is the variable. "{}" has an empty name, which VariableValue does
            // not know, so it stays as written.
            if (end > at && (nextOpen < 0 || nextOpen > end)) {
                variable(text.mid(at, end - at + 1), text.mid(at + 1, end - at - 1));
                at = end + 1;
                continue;
            }
        }
        literal(QString(c));
        ++at;
    }
}

}  // namespace

ExpandedText ExpandTextVariables(const QString& text, const TextVariableSource& source) {
    // One character past the limit tells that the text is longer.
    const qsizetype kept = ini::kMaxStringLength + 1;
    QString expanded;
    expanded.reserve(std::min(text.size(), kept));
    const auto append = [&](const QString& part) {
        // Each part is cut to the room left, so expanded never grows past kept characters, and
        // once it is full further parts add nothing.
        expanded += QStringView(part).left(kept - expanded.size());
    };
    WalkVariables(text, append, [&](const QString& written, const QString& name) {
        const qsizetype room = kept - expanded.size();
        // A value is read for the room left at most, so a long metadata value costs no more than
        // that. An unknown name appends the variable as written.
        if (room > 0) append(VariableValue(name, source, room).value_or(written));
    });
    if (expanded.size() <= ini::kMaxStringLength) return {expanded, false};
    qsizetype cut = ini::kMaxStringLength;
    // Cutting never splits a surrogate pair: a high surrogate just before the limit is dropped
    // too, leaving one character fewer.
    if (expanded[cut - 1].isHighSurrogate()) --cut;
    expanded.truncate(cut);
    return {expanded, true};
}

QString TextCutNote(const QString& fileName) {
    return QCoreApplication::translate("marquetta::Watermark",
                                       "\"%1\": the text with its variables filled in is longer "
                                       "than %2 characters; it is cut there.")
        .arg(fileName)
        .arg(ini::kMaxStringLength);
}

QStringList UnknownTextVariables(const QString& text) {
    // Only the name decides whether a variable is known, never the picture.
    const TextVariableSource nothing{QString(), QSize(), PictureMetadata{}, 1, QDate(2000, 1, 1)};
    QStringList unknown;
    WalkVariables(
        text, [](const QString&) {},
        [&](const QString& written, const QString& name) {
            // A maxLength of 1 is enough because only whether a value exists matters here. Each
            // unknown variable is listed once, in order of first appearance.
            if (!VariableValue(name, nothing, 1) && !unknown.contains(written)) {
                unknown << written;
            }
        });
    return unknown;
}

const QString& WatermarkTextTemplate(const WatermarkStyle& style, const LayoutEffects& effects) {
    return effects.UseMultiLineText && !effects.MultiLineText.isEmpty() ? effects.MultiLineText
                                                                        : style.WatermarkText;
}

ExpandedText WatermarkTextFor(const WatermarkStyle& style, const LayoutEffects& effects,
                              const TextVariableSource& source) {
    const QString& text = WatermarkTextTemplate(style, effects);
    // Without expansion the template comes back as it is, never cut, whatever its length.
    if (!effects.ExpandVariables) return {text, false};
    return ExpandTextVariables(text, source);
}

QString PrepareWatermarkText(WatermarkStyle& style, RenderSettings& settings,
                             const TextVariableSource& source) {
    ExpandedText text = WatermarkTextFor(style, settings.Effects, source);
    // The one-line field takes the text, and the multi-line text is turned off and emptied, so
    // WatermarkTextTemplate then returns exactly this text.
    style.WatermarkText = std::move(text.Text);
    settings.Effects.UseMultiLineText = false;
    settings.Effects.MultiLineText.clear();
    return text.Cut ? TextCutNote(source.FileName) : QString();
}

}  // namespace marquetta
