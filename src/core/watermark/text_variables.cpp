#include "core/watermark/text_variables.h"

#include <QFileInfo>
#include <exiv2/exiv2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/image/exiv2_setup.h"
#include "core/native_path.h"

namespace marquetta {

namespace {

const QString kExifPrefix = QStringLiteral("exif:");
const QString kDatePrefix = QStringLiteral("date:");
const QString kIsoDate = QStringLiteral("yyyy-MM-dd");

// The metadata keys a {exif:TAG} reads, in the order they are tried: the
// first that the file holds gives the value. Empty when exiv2 knows no such
// tag, which makes the variable unknown.
struct MetadataKeys {
    std::vector<std::string> Exif;
    std::vector<std::string> Xmp;
};

bool IsExifKey(const std::string& key) {
    try {
        Exiv2::ExifKey checked(key);
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

bool IsXmpKey(const std::string& key) {
    try {
        Exiv2::XmpKey checked(key);
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

// A full key ("Exif.Image.Model", "Xmp.dc.title") is taken as it is; a bare
// tag name is looked for in the picture's EXIF groups, and the three names
// users ask for most also in the XMP that many programs write instead.
MetadataKeys KeysFor(const QString& tag) {
    PrepareExiv2();
    MetadataKeys keys;
    const std::string name = tag.toStdString();
    if (tag.startsWith(QLatin1String("Exif."))) {
        if (IsExifKey(name)) keys.Exif.push_back(name);
        return keys;
    }
    if (tag.startsWith(QLatin1String("Xmp."))) {
        if (IsXmpKey(name)) keys.Xmp.push_back(name);
        return keys;
    }
    if (tag.isEmpty() || tag.contains(QLatin1Char('.'))) return keys;
    for (const char* group : {"Exif.Photo.", "Exif.Image.", "Exif.GPSInfo.", "Exif.Iop."}) {
        const std::string key = group + name;
        if (IsExifKey(key)) keys.Exif.push_back(key);
    }
    if (keys.Exif.empty()) return keys;
    if (tag == QLatin1String("Artist")) keys.Xmp.emplace_back("Xmp.dc.creator");
    if (tag == QLatin1String("Copyright")) keys.Xmp.emplace_back("Xmp.dc.rights");
    if (tag == QLatin1String("DateTimeOriginal"))
        keys.Xmp.emplace_back("Xmp.exif.DateTimeOriginal");
    return keys;
}

QString Cleaned(const std::string& value) {
    QString text = QString::fromStdString(value);
    // EXIF ASCII values often carry their terminating NULs and padding.
    while (text.endsWith(QChar(0))) text.chop(1);
    return text.trimmed();
}

QString ExifValue(const QByteArray& block, const std::vector<std::string>& keys) {
    if (block.isEmpty() || keys.empty()) return {};
    Exiv2::ExifData data;
    try {
        const auto* bytes = reinterpret_cast<const Exiv2::byte*>(block.constData());
        Exiv2::ExifParser::decode(data, bytes, static_cast<uint32_t>(block.size()));
        for (const std::string& key : keys) {
            const auto datum = data.findKey(Exiv2::ExifKey(key));
            if (datum == data.end()) continue;
            const QString text = Cleaned(datum->print(&data));
            if (!text.isEmpty()) return text;
        }
    } catch (const Exiv2::AnyError&) {
        // A damaged block has no value to give.
    }
    return {};
}

QString XmpValue(const QByteArray& packet, const std::vector<std::string>& keys) {
    if (packet.isEmpty() || keys.empty()) return {};
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    try {
        if (Exiv2::XmpParser::decode(data, packet.toStdString()) != 0) return {};
        for (const std::string& key : keys) {
            const auto datum = data.findKey(Exiv2::XmpKey(key));
            if (datum == data.end()) continue;
            QString text;
            // A text in several languages gives its default one.
            if (const auto* languages = dynamic_cast<const Exiv2::LangAltValue*>(&datum->value())) {
                const auto preferred = languages->value_.find("x-default");
                if (preferred != languages->value_.end()) {
                    text = Cleaned(preferred->second);
                } else if (!languages->value_.empty()) {
                    text = Cleaned(languages->value_.begin()->second);
                }
            } else {
                text = Cleaned(datum->toString());
            }
            if (!text.isEmpty()) return text;
        }
    } catch (const Exiv2::AnyError&) {
        // A damaged packet has no value to give.
    }
    return {};
}

// The value of the variable `name` (between the braces), or nothing when the
// name is unknown.
std::optional<QString> VariableValue(const QString& name, const TextVariableSource& source) {
    const QFileInfo file(source.FileName);
    const bool hasFile = !source.FileName.isEmpty();
    const bool hasPicture = !source.PictureSize.isEmpty();
    if (name == QLatin1String("file"))
        return hasFile ? DisplayPath(file.completeBaseName()) : QString();
    if (name == QLatin1String("ext")) return hasFile ? DisplayPath(file.suffix()) : QString();
    if (name == QLatin1String("folder")) {
        return hasFile ? DisplayPath(QFileInfo(file.absolutePath()).fileName()) : QString();
    }
    if (name == QLatin1String("date")) return source.Today.toString(kIsoDate);
    if (name.startsWith(kDatePrefix)) {
        const QString format = name.mid(kDatePrefix.size());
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
        if (keys.Exif.empty() && keys.Xmp.empty()) return std::nullopt;
        const QString exif = ExifValue(source.Metadata.Exif, keys.Exif);
        return exif.isEmpty() ? XmpValue(source.Metadata.Xmp, keys.Xmp) : exif;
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
        const bool doubled = at + 1 < text.size() && text[at + 1] == c;
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && doubled) {
            literal(QString(c));
            at += 2;
            continue;
        }
        if (c == QLatin1Char('{')) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), at + 1);
            const qsizetype nextOpen = text.indexOf(QLatin1Char('{'), at + 1);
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

QString ExpandTextVariables(const QString& text, const TextVariableSource& source) {
    QString expanded;
    expanded.reserve(text.size());
    WalkVariables(
        text, [&](const QString& part) { expanded += part; },
        [&](const QString& written, const QString& name) {
            expanded += VariableValue(name, source).value_or(written);
        });
    return expanded;
}

QStringList UnknownTextVariables(const QString& text) {
    // Only the name decides whether a variable is known, never the picture.
    const TextVariableSource nothing{QString(), QSize(), PictureMetadata{}, 1, QDate(2000, 1, 1)};
    QStringList unknown;
    WalkVariables(
        text, [](const QString&) {},
        [&](const QString& written, const QString& name) {
            if (!VariableValue(name, nothing) && !unknown.contains(written)) unknown << written;
        });
    return unknown;
}

const QString& WatermarkTextTemplate(const WatermarkStyle& style, const LayoutEffects& effects) {
    return effects.UseMultiLineText && !effects.MultiLineText.isEmpty() ? effects.MultiLineText
                                                                        : style.WatermarkText;
}

QString WatermarkTextFor(const WatermarkStyle& style, const LayoutEffects& effects,
                         const TextVariableSource& source) {
    const QString& text = WatermarkTextTemplate(style, effects);
    return effects.ExpandVariables ? ExpandTextVariables(text, source) : text;
}

void PrepareWatermarkText(WatermarkStyle& style, RenderSettings& settings,
                          const TextVariableSource& source) {
    style.WatermarkText = WatermarkTextFor(style, settings.Effects, source);
    settings.Effects.UseMultiLineText = false;
    settings.Effects.MultiLineText.clear();
}

}  // namespace marquetta
