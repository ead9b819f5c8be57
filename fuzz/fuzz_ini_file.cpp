// The settings file on any content: reading never crashes, and a write then a
// read gives back the text written (line breaks as spaces, at most 2047
// characters), while every other key keeps the value it had.
//
// Input: one byte choosing the key written, two bytes giving the length of the
// value, the value (UTF-8), then the file's content.

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/settings/ini_file.h"
#include "fuzz_input_file.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

const QStringList& sections() {
    static const QStringList names{QStringLiteral("Options"), QStringLiteral("Other")};
    return names;
}

const QStringList& keys() {
    static const QStringList names{QStringLiteral("EdtString"), QStringLiteral("Path"),
                                   QStringLiteral("UDFontSize"), QStringLiteral("x")};
    return names;
}

struct Entry {
    bool Exists;
    QString Value;
    bool operator==(const Entry&) const = default;
};

Entry entry(const marquetta::IniFile& ini, const QString& section, const QString& key) {
    return {ini.ValueExists(section, key),
            ini.ReadString(section, key, QStringLiteral("\x01missing"))};
}

// A line break ("\r\n", "\n" or "\r") becomes one space.
QString expectedAfterWrite(QString value) {
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int choice = data[0];
    const std::size_t valueLength = std::min<std::size_t>((data[1] << 8) | data[2], size - 3);
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data + 3),
                                            static_cast<qsizetype>(valueLength));
    const std::size_t contentAt = 3 + valueLength;

    const QString path = QString::fromStdString(fuzzing::scratchFolder() + "/marquetta.ini");
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data + contentAt),
                   static_cast<qint64>(size - contentAt));
    }

    marquetta::IniFile ini(path);
    std::vector<Entry> before;
    for (const QString& section : sections()) {
        for (const QString& key : keys()) {
            before.push_back(entry(ini, section, key));
            ini.ReadInteger(section, key, 5);
            ini.ReadBool(section, key, false);
        }
    }

    const qsizetype written = choice % (sections().size() * keys().size());
    const QString& section = sections()[written / keys().size()];
    const QString& key = keys()[written % keys().size()];
    if (ini.WriteString(section, key, value)) std::abort();  // the folder is ours and writable

    const QString expected = expectedAfterWrite(value);
    qsizetype at = 0;
    for (const QString& s : sections()) {
        for (const QString& k : keys()) {
            const Entry now = entry(ini, s, k);
            if (s == section && k == key) {
                require(now.Exists);
                if (expected.size() <= 2047) {
                    require(now.Value == expected);
                } else {
                    require(now.Value.size() >= 2046 && expected.startsWith(now.Value));
                }
            } else {
                require(now == before[static_cast<std::size_t>(at)]);
            }
            ++at;
        }
    }
    return 0;
}
