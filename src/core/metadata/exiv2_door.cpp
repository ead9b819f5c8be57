#include "core/metadata/exiv2_door.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <ostream>
#include <streambuf>

#include "core/image/exif_thumbnail_unlink.h"
#include "core/image/stamp_record.h"

namespace marquetta {

namespace {

std::mutex xmpToolkitMutex;
std::mutex xmpCodingMutex;

void LockXmpToolkit(void* mutex, bool lock) {
    auto* m = static_cast<std::mutex*>(mutex);
    if (lock) {
        m->lock();
    } else {
        m->unlock();
    }
}

// Every XMP decode and encode holds this lock, from before its XmpData is
// made until after it is gone (declare the lock first). EXIF work does not
// touch the toolkit and runs without it, so files on several threads still
// read and write their EXIF at the same time.
std::unique_lock<std::mutex> LockXmpCoding() {
    return std::unique_lock<std::mutex>(xmpCodingMutex);
}

// What a door call takes from exiv2 as "no value" instead of passing it on.
// A shortage of memory passes on except where a value is only a hint; a read
// for a printed value takes only exiv2's own errors.
enum class Tolerated { Exiv2Errors, AllButMemory, Everything };

// The one mapper of exiv2's exceptions: `work`'s result, or `fallback` when
// it throws what `tolerated` takes.
template <typename Result, typename Work>
Result Mapped(Tolerated tolerated, Result fallback, Work work) {
    try {
        return work();
    } catch (const Exiv2::AnyError&) {
        return fallback;
    } catch (const std::bad_alloc&) {
        if (tolerated != Tolerated::Everything) throw;
        return fallback;
    } catch (const std::exception&) {
        if (tolerated == Tolerated::Exiv2Errors) throw;
        return fallback;
    }
}

QByteArray Bytes(const Exiv2::byte* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A dimension in the type the file stored it in, so that it keeps its size
// and the block can be written in place.
void SetDimension(Exiv2::ExifData& data, const char* key, int value) {
    const auto tag = data.findKey(Exiv2::ExifKey(key));
    if (tag == data.end()) return;
    if (tag->typeId() == Exiv2::unsignedShort && value <= 0xFFFF) {
        *tag = static_cast<uint16_t>(value);
    } else {
        *tag = static_cast<uint32_t>(value);
    }
}

QByteArray UprightExif(const QByteArray& exif, QSize size) {
    Exiv2::ExifData data;
    std::vector<Exiv2::byte> bytes(exif.begin(), exif.end());
    const Exiv2::ByteOrder order =
        Exiv2::ExifParser::decode(data, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (data.empty()) return {};

    const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != data.end()) *orientation = static_cast<uint16_t>(1);
    SetDimension(data, "Exif.Photo.PixelXDimension", size.width());
    SetDimension(data, "Exif.Photo.PixelYDimension", size.height());

    Exiv2::Blob rebuilt;
    std::vector<Exiv2::byte> inPlace = bytes;
    if (Exiv2::ExifParser::encode(rebuilt, inPlace.data(), static_cast<uint32_t>(inPlace.size()),
                                  order, data) == Exiv2::wmNonIntrusive) {
        QByteArray written = Bytes(inPlace.data(), inPlace.size());
        if (UnlinkExifThumbnail(written)) return written;
    }
    Exiv2::ExifThumb(data).erase();
    rebuilt.clear();
    if (Exiv2::ExifParser::encode(rebuilt, bytes.data(), static_cast<uint32_t>(bytes.size()), order,
                                  data) == Exiv2::wmNonIntrusive) {
        return Bytes(bytes.data(), bytes.size());
    }
    return Bytes(rebuilt.data(), rebuilt.size());
}

// Tags of a TIFF file's first directory that say how its pixels are stored
// (strips, tiles, samples, compression), or hold a block that a picture
// carries on its own (XMP, IPTC, Photoshop's resources, the ICC profile).
constexpr uint16_t kTiffStorageTags[] = {
    0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010A, 0x0111,
    0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011C, 0x0122, 0x0123, 0x0124, 0x0125, 0x013D, 0x0140,
    0x0142, 0x0143, 0x0144, 0x0145, 0x014A, 0x014C, 0x014D, 0x014E, 0x0150, 0x0152, 0x0153, 0x0154,
    0x0155, 0x015B, 0x0200, 0x0201, 0x0202, 0x0212, 0x0214, 0x02BC, 0x83BB, 0x8649, 0x8773};

bool IsTiffStorageTag(const Exiv2::Exifdatum& datum) {
    return datum.groupName() == "Image" &&
           std::find(std::begin(kTiffStorageTags), std::end(kTiffStorageTags), datum.tag()) !=
               std::end(kTiffStorageTags);
}

// The directories of a TIFF file's later pages and sub-images; exiv2 reads
// the second page as if it were a thumbnail.
bool IsLaterPage(const std::string& group) {
    return group == "Thumbnail" || group == "Image2" || group == "Image3" ||
           group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0;
}

// Decodes under the XMP lock: exiv2 parses the file's XMP packet too.
QByteArray TiffFileExif(const unsigned char* tiff, std::size_t size) {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    const Exiv2::ByteOrder order =
        Exiv2::TiffParser::decode(exif, iptc, xmp, tiff, static_cast<uint32_t>(size));
    for (auto datum = exif.begin(); datum != exif.end();) {
        if (IsTiffStorageTag(*datum) || IsLaterPage(datum->groupName())) {
            datum = exif.erase(datum);
        } else {
            ++datum;
        }
    }
    if (exif.empty()) return {};
    Exiv2::Blob block;
    Exiv2::ExifParser::encode(block, nullptr, 0, order, exif);
    return Bytes(block.data(), block.size());
}

// Properties that hold a picture, which would still show the unstamped one:
// thumbnails (xmp:Thumbnails, and an xmpGImg:image wherever it stands) and
// the image Google's cameras keep beside the picture (GImage:Data, with its
// type).
bool ShowsThePicture(const std::string& key) {
    return key.rfind("Xmp.xmp.Thumbnails", 0) == 0 || key.rfind("Xmp.GImage.", 0) == 0 ||
           key.find("xmpGImg:image") != std::string::npos;
}

// Decodes under the caller's lock; false when the packet cannot be parsed.
bool Decoded(Exiv2::XmpData& data, const QByteArray& xmp) {
    return Mapped(Tolerated::AllButMemory, false,
                  [&] { return Exiv2::XmpParser::decode(data, xmp.toStdString()) == 0; });
}

// The packet of `data`, compact; nothing when exiv2 cannot write it.
std::optional<QByteArray> Encoded(const Exiv2::XmpData& data) {
    return Mapped(
        Tolerated::AllButMemory, std::optional<QByteArray>(), [&]() -> std::optional<QByteArray> {
            std::string packet;
            if (Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat) != 0) {
                return std::nullopt;
            }
            return QByteArray::fromStdString(packet);
        });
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

bool IsDropped(const std::string& key, const MetadataEdit& edit) {
    return std::any_of(edit.Dropped.begin(), edit.Dropped.end(),
                       [&](const char* prefix) { return key.rfind(prefix, 0) == 0; });
}

// Takes out of `data` what `edit` drops and every value of the keys it sets;
// true when something was taken out.
template <typename Data>
bool EraseEdited(Data& data, const MetadataEdit& edit) {
    bool erased = false;
    for (auto datum = data.begin(); datum != data.end();) {
        const std::string key = datum->key();
        const bool set = std::any_of(edit.Texts.begin(), edit.Texts.end(),
                                     [&](const auto& text) { return key == text.first; });
        if (set || IsDropped(key, edit)) {
            datum = data.erase(datum);
            erased = true;
        } else {
            ++datum;
        }
    }
    return erased;
}

QByteArray EditedExif(const QByteArray& exif, const MetadataEdit& edit) {
    Exiv2::ExifData data;
    std::vector<Exiv2::byte> bytes(exif.begin(), exif.end());
    Exiv2::ByteOrder order = Exiv2::littleEndian;
    if (!bytes.empty()) {
        order = Exiv2::ExifParser::decode(data, bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (data.empty()) throw Exiv2::Error(Exiv2::kerNotAnImage, "EXIF");
    }
    if (!EraseEdited(data, edit) && edit.Texts.empty()) return exif;
    for (const auto& [key, value] : edit.Texts) {
        Exiv2::AsciiValue text;
        text.read(value.toUtf8().toStdString());
        data.add(Exiv2::ExifKey(key), &text);
    }
    Exiv2::Blob rebuilt;
    if (!bytes.empty()) {
        std::vector<Exiv2::byte> inPlace = bytes;
        if (Exiv2::ExifParser::encode(rebuilt, inPlace.data(),
                                      static_cast<uint32_t>(inPlace.size()), order,
                                      data) == Exiv2::wmNonIntrusive) {
            return Bytes(inPlace.data(), inPlace.size());
        }
        Exiv2::ExifThumb(data).erase();
        rebuilt.clear();
    }
    Exiv2::ExifParser::encode(rebuilt, nullptr, 0, order, data);
    return Bytes(rebuilt.data(), rebuilt.size());
}

}  // namespace

void PrepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(LockXmpToolkit, &xmpToolkitMutex);
        Exiv2::XmpProperties::registerNs(kStampRecordNamespace, kStampRecordPrefix);
    });
}

std::optional<long> ExifInteger(const QByteArray& exif, const char* key) {
    if (exif.isEmpty()) return std::nullopt;
    PrepareExiv2();
    return Mapped(Tolerated::Everything, std::optional<long>(), [&]() -> std::optional<long> {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(exif.constData()),
                                  static_cast<uint32_t>(exif.size()));
        const auto tag = data.findKey(Exiv2::ExifKey(key));
        if (tag == data.end() || tag->count() == 0) return std::nullopt;
        return tag->toLong();
    });
}

QByteArray ExifForUprightResult(const QByteArray& exif, QSize size) {
    if (exif.isEmpty()) return {};
    PrepareExiv2();
    return Mapped(Tolerated::AllButMemory, QByteArray(), [&] { return UprightExif(exif, size); });
}

QByteArray ExifOfTiffFile(const unsigned char* tiff, std::size_t size) {
    if (tiff == nullptr || size == 0 || size > std::numeric_limits<uint32_t>::max()) return {};
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    return Mapped(Tolerated::AllButMemory, QByteArray(), [&] { return TiffFileExif(tiff, size); });
}

bool XmpParses(const QByteArray& xmp) {
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    return Decoded(data, xmp);
}

std::optional<QByteArray> XmpForUprightResult(const QByteArray& xmp, QSize size) {
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    if (!Decoded(data, xmp)) return std::nullopt;
    return Mapped(Tolerated::AllButMemory, QByteArray(), [&] {
        bool changed = false;
        const auto set = [&](const char* key, long value) {
            const auto property = data.findKey(Exiv2::XmpKey(key));
            if (property == data.end() || property->toLong() == value) return;
            property->setValue(std::to_string(value));
            changed = true;
        };
        set("Xmp.tiff.Orientation", 1);
        set("Xmp.tiff.ImageWidth", size.width());
        set("Xmp.tiff.ImageLength", size.height());
        set("Xmp.exif.PixelXDimension", size.width());
        set("Xmp.exif.PixelYDimension", size.height());
        for (auto property = data.begin(); property != data.end();) {
            if (ShowsThePicture(property->key())) {
                property = data.erase(property);
                changed = true;
            } else {
                ++property;
            }
        }
        if (!changed) return xmp;
        return Encoded(data).value_or(QByteArray());
    });
}

std::optional<QByteArray> XmpWithTexts(const QByteArray& xmp,
                                       const std::vector<std::pair<const char*, QString>>& texts) {
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    if (!xmp.isEmpty() && !Decoded(data, xmp)) data.clear();
    const bool set = Mapped(Tolerated::AllButMemory, false, [&] {
        for (const auto& [key, value] : texts) data[key] = value.toUtf8().toStdString();
        return true;
    });
    if (!set) return std::nullopt;
    return Encoded(data);
}

std::optional<std::vector<QString>> XmpTexts(const QByteArray& xmp,
                                             const std::vector<const char*>& keys) {
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    if (!Decoded(data, xmp)) return std::nullopt;
    using Texts = std::optional<std::vector<QString>>;
    return Mapped(Tolerated::AllButMemory, Texts(), [&]() -> Texts {
        std::vector<QString> texts;
        for (const char* key : keys) {
            const auto property = data.findKey(Exiv2::XmpKey(key));
            texts.push_back(property == data.end()
                                ? QString()
                                : QString::fromUtf8(property->toString().c_str()));
        }
        return texts;
    });
}

bool IsExifKey(const std::string& key) {
    PrepareExiv2();
    return Mapped(Tolerated::Exiv2Errors, false, [&] {
        Exiv2::ExifKey checked(key);
        return true;
    });
}

bool IsXmpKey(const std::string& key) {
    PrepareExiv2();
    return Mapped(Tolerated::Exiv2Errors, false, [&] {
        Exiv2::XmpKey checked(key);
        return true;
    });
}

QString ExifValue(const QByteArray& block, const std::vector<std::string>& keys,
                  qsizetype maxLength) {
    if (block.isEmpty() || keys.empty()) return {};
    PrepareExiv2();
    Exiv2::ExifData data;
    return Mapped(Tolerated::Exiv2Errors, QString(), [&] {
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
        return QString();
    });
}

QString XmpValue(const QByteArray& packet, const std::vector<std::string>& keys,
                 qsizetype maxLength) {
    if (packet.isEmpty() || keys.empty()) return {};
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    return Mapped(Tolerated::Exiv2Errors, QString(), [&] {
        if (Exiv2::XmpParser::decode(data, packet.toStdString()) != 0) return QString();
        for (const std::string& key : keys) {
            const auto datum = data.findKey(Exiv2::XmpKey(key));
            if (datum == data.end()) continue;
            BoundedText printed(BytesFor(maxLength));
            std::ostream out(&printed);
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
        return QString();
    });
}

std::optional<QByteArray> ExifEdited(const QByteArray& exif, const MetadataEdit& edit) {
    PrepareExiv2();
    return Mapped(Tolerated::AllButMemory, std::optional<QByteArray>(),
                  [&]() -> std::optional<QByteArray> { return EditedExif(exif, edit); });
}

std::optional<QByteArray> XmpEdited(const QByteArray& xmp, const MetadataEdit& edit) {
    PrepareExiv2();
    const auto lock = LockXmpCoding();
    Exiv2::XmpData data;
    const bool parsed = !xmp.isEmpty() && Decoded(data, xmp);
    if (!parsed) data.clear();
    using Packet = std::optional<QByteArray>;
    return Mapped(Tolerated::AllButMemory, Packet(), [&]() -> Packet {
        const bool erased = EraseEdited(data, edit);
        if (parsed && !erased && edit.Texts.empty()) return xmp;
        for (const auto& [key, value] : edit.Texts) data[key] = value.toUtf8().toStdString();
        return Encoded(data);
    });
}

std::optional<QByteArray> IptcEdited(const QByteArray& iptc, const MetadataEdit& edit) {
    PrepareExiv2();
    using Records = std::optional<QByteArray>;
    return Mapped(Tolerated::AllButMemory, Records(), [&]() -> Records {
        Exiv2::IptcData data;
        if (!iptc.isEmpty() &&
            Exiv2::IptcParser::decode(data, reinterpret_cast<const Exiv2::byte*>(iptc.constData()),
                                      static_cast<uint32_t>(iptc.size())) != 0) {
            return std::nullopt;
        }
        if (!EraseEdited(data, edit) && edit.Texts.empty()) return iptc;
        bool wide = false;
        for (const auto& [key, value] : edit.Texts) {
            const QByteArray utf8 = value.toUtf8();
            wide = wide || utf8.size() != value.size();
            Exiv2::StringValue text(utf8.toStdString());
            data.add(Exiv2::IptcKey(key), &text);
        }
        const Exiv2::IptcKey characterSet("Iptc.Envelope.CharacterSet");
        if (wide && data.findKey(characterSet) == data.end()) {
            Exiv2::StringValue utf8("\x1B%G");
            data.add(characterSet, &utf8);
        }
        const Exiv2::DataBuf records = Exiv2::IptcParser::encode(data);
        return QByteArray(reinterpret_cast<const char*>(records.pData_),
                          static_cast<qsizetype>(records.size_));
    });
}

}  // namespace marquetta
