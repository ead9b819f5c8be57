#include "core/watermark/metadata_values.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <ostream>
#include <streambuf>

#include "core/image/exiv2_setup.h"

namespace marquetta {

namespace {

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

// A stream buffer that keeps at most its capacity and refuses the rest: the
// stream then fails, and every later output to it returns at once.
class BoundedText : public std::streambuf {
  public:
    explicit BoundedText(std::size_t capacity) : capacity_(capacity) { text_.reserve(capacity); }
    const std::string& text() const { return text_; }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (text_.size() >= capacity_) return traits_type::eof();
        text_.push_back(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::size_t taken = std::min(capacity_ - text_.size(), static_cast<std::size_t>(n));
        text_.append(s, taken);
        return static_cast<std::streamsize>(taken);
    }

  private:
    std::size_t capacity_;
    std::string text_;
};

// Bytes of UTF-8 that hold at least `maxLength` UTF-16 characters and one
// more, whole: a character takes at most three bytes per UTF-16 unit, and a
// sequence cut at the end costs one more character.
std::size_t BytesFor(qsizetype maxLength) {
    return 3 * (static_cast<std::size_t>(maxLength) + 2);
}

QString Cleaned(const std::string& value) {
    QString text = QString::fromStdString(value);
    // EXIF ASCII values often carry their terminating NULs and padding.
    while (text.endsWith(QChar(0))) text.chop(1);
    return text.trimmed();
}

}  // namespace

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

QString ExifValue(const QByteArray& block, const std::vector<std::string>& keys,
                  qsizetype maxLength) {
    if (block.isEmpty() || keys.empty()) return {};
    Exiv2::ExifData data;
    try {
        const auto* bytes = reinterpret_cast<const Exiv2::byte*>(block.constData());
        Exiv2::ExifParser::decode(data, bytes, static_cast<uint32_t>(block.size()));
        for (const std::string& key : keys) {
            const auto datum = data.findKey(Exiv2::ExifKey(key));
            if (datum == data.end()) continue;
            BoundedText printed(BytesFor(maxLength));
            std::ostream out(&printed);
            datum->write(out, &data);
            const QString text = Cleaned(printed.text());
            if (!text.isEmpty()) return text;
        }
    } catch (const Exiv2::AnyError&) {
        // A damaged block has no value to give.
    }
    return {};
}

QString XmpValue(const QByteArray& packet, const std::vector<std::string>& keys,
                 qsizetype maxLength) {
    if (packet.isEmpty() || keys.empty()) return {};
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    try {
        if (Exiv2::XmpParser::decode(data, packet.toStdString()) != 0) return {};
        for (const std::string& key : keys) {
            const auto datum = data.findKey(Exiv2::XmpKey(key));
            if (datum == data.end()) continue;
            BoundedText printed(BytesFor(maxLength));
            std::ostream out(&printed);
            // A text in several languages gives its default one.
            if (const auto* languages = dynamic_cast<const Exiv2::LangAltValue*>(&datum->value())) {
                const auto preferred = languages->value_.find("x-default");
                const auto chosen =
                    preferred != languages->value_.end() ? preferred : languages->value_.begin();
                if (chosen != languages->value_.end()) out << chosen->second;
            } else {
                datum->value().write(out);
            }
            const QString text = Cleaned(printed.text());
            if (!text.isEmpty()) return text;
        }
    } catch (const Exiv2::AnyError&) {
        // A damaged packet has no value to give.
    }
    return {};
}

}  // namespace marquetta
