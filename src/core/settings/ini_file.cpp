/*
 * Offers three ways over the parser in ini_syntax. IniContent holds one parsed, immutable Document
 * behind a shared pointer, so copies share it and every read answers from memory. IniWrites queues
 * encoded writes; Commit re-reads the file, applies them all to a fresh Document and replaces the
 * file once through SafeReplace. IniFile builds a new IniContent for each read and a one-write
 * IniWrites for each write, so every call goes to the disk.
 */
#include "core/settings/ini_file.h"

#include <QCoreApplication>
#include <QFile>
#include <utility>

#include "core/errors.h"
#include "core/image/safe_replace.h"
#include "core/native_path.h"
#include "core/settings/ini_syntax.h"

namespace marquetta {

// Parsing an empty byte array gives a document with no sections, so every read returns its
// default.
IniContent::IniContent() : IniContent(QByteArray()) {}

IniContent::IniContent(QByteArray bytes)
    : document_(std::make_shared<const ini::Document>(std::move(bytes))) {}

IniContent IniContent::FromFile(const QString& fileName) {
    QByteArray bytes;
    // Missing and unreadable files both give empty content here; Commit, in contrast, tells the
    // two apart.
    if (ini::LoadFile(fileName, bytes) != ini::FileState::Read) return IniContent();
    return IniContent(std::move(bytes));
}

int IniContent::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const std::optional<QString> value = document_->RawValue(section, key);
    if (!value) return defaultValue;
    // The raw value is unquoted and cut to the maximum length before parsing; text such as "12abc"
    // or "" gives the default, not a partial number.
    return ini::ParseInteger(ini::DecodeValue(*value)).value_or(defaultValue);
}

bool IniContent::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    // The default passes through as 1 or 0, so a missing key returns defaultValue, and a stored
    // "5" or "-1" reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniContent::ValueExists(const QString& section, const QString& key) const {
    return document_->RawValue(section, key).has_value();
}

QString IniContent::ReadString(const QString& section, const QString& key,
                               const QString& defaultValue) const {
    const std::optional<QString> value = document_->RawValue(section, key);
    return value ? ini::DecodeValue(*value) : defaultValue;
}

qsizetype IniContent::MaxStringLength() {
    return ini::kMaxStringLength;
}

IniWrites::IniWrites(QString fileName) : fileName_(std::move(fileName)) {}

IniWrites::~IniWrites() = default;

const QString& IniWrites::FileName() const {
    return fileName_;
}

void IniWrites::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniWrites::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniWrites::WriteString(const QString& section, const QString& key, const QString& value) {
    writes_.push_back({section, key, ini::EncodeValue(value)});
}

std::optional<Failure> IniWrites::Commit() const {
    const auto failure = [this](const QString& cause) {
        return Failure{
            QCoreApplication::translate("marquetta::Settings", "Unable to write to ") + fileName_,
            cause};
    };
    QByteArray bytes;
    // Only Unreadable stops here. A Missing file leaves bytes empty, so the writes build a new
    // file from nothing, whereas an existing file that cannot be read is not replaced by only
    // these keys.
    if (ini::LoadFile(fileName_, bytes) == ini::FileState::Unreadable) {
        return failure(
            QCoreApplication::translate("marquetta::Settings", "The file cannot be read"));
    }
    const QByteArray updated = ini::Document(std::move(bytes)).WithWrites(writes_);
    SafeReplace replace(EncodeNativePath(fileName_).toStdString());
    // Each step runs only when the one before it succeeded; the first failure's SafeReplace error
    // text becomes the failure's cause.
    if (!replace.open() ||
        !replace.write(updated.constData(), static_cast<std::size_t>(updated.size())) ||
        !replace.commit()) {
        return failure(QString::fromStdString(replace.error()));
    }
    return std::nullopt;
}

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

const QString& IniFile::FileName() const {
    return fileName_;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    return IniContent::FromFile(fileName_).ReadInteger(section, key, defaultValue);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return IniContent::FromFile(fileName_).ReadBool(section, key, defaultValue);
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return IniContent::FromFile(fileName_).ValueExists(section, key);
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    return IniContent::FromFile(fileName_).ReadString(section, key, defaultValue);
}

std::optional<Failure> IniFile::WriteInteger(const QString& section, const QString& key,
                                             int value) {
    // Each IniFile write is a full read-apply-replace cycle; keys that must change together belong
    // in one IniWrites.
    IniWrites writes(fileName_);
    writes.WriteInteger(section, key, value);
    return writes.Commit();
}

std::optional<Failure> IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    IniWrites writes(fileName_);
    writes.WriteBool(section, key, value);
    return writes.Commit();
}

std::optional<Failure> IniFile::WriteString(const QString& section, const QString& key,
                                            const QString& value) {
    IniWrites writes(fileName_);
    writes.WriteString(section, key, value);
    return writes.Commit();
}

}  // namespace marquetta
