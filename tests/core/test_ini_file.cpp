/*
 * Tests the INI settings layer on real files in a sandbox folder. IniFile reads and writes one
 * value per call against the file as it is on disk, IniContent holds a file's content as it was
 * when loaded, and IniWrites collects writes and applies them in one Commit. Reads are checked for
 * parsing integers, flags and strings, for matching section and key names without regard to case,
 * and for what counts as a missing file or value. Writes are checked to keep every other byte of
 * the file, to give the same bytes whether collected or made one by one, and to fail with "Unable
 * to write to" followed by the path.
 */
#include <sys/stat.h>
#include <QtTest>
#include <climits>

#include "core/errors.h"
#include "core/settings/ini_file.h"
#include "core/settings/stored_controls.h"
#include "mounts.h"
#include "testutils.h"

using namespace marquetta;

namespace {

const QString kOptions = QStringLiteral("Options");

// The message of the failure that `write` returns, or a note that none came.
template <typename Write>
QString errorOf(Write write) {
    const std::optional<Failure> failure = write();
    return failure ? failure->Message : QStringLiteral("(no error)");
}

// Holds one WriteString call's arguments, so the same list can be replayed through IniFile and
// through IniWrites.
struct Write {
    QString section;
    QString key;
    QString value;
};

// What the window writes when it closes: every stored control and the folder.
QList<Write> windowWrites() {
    QList<Write> writes;
    int i = 0;
    for (const StoredControl& control : StoredControls()) {
        // Values vary by position so that no two writes look alike: the i-th control gets i × 17,
        // negated for odd i (0, -17, 34, -51...). Check boxes get 0 or 1, and edit fields get a
        // value with a blank at each end, which therefore needs quoting.
        QString value = QString::number(i % 2 ? -i * 17 : i * 17);
        if (control.ControlKind == StoredControl::Kind::CheckBox) value = QString::number(i % 2);
        if (control.ControlKind == StoredControl::Kind::EditField)
            value = QStringLiteral(" \"(c) me\" ");
        writes.append({kOptions, control.KeyName(), value});
        ++i;
    }
    writes.append({kOptions, QStringLiteral("Path"), QStringLiteral("/home/u/Pictures")});
    return writes;
}

// 4096 bytes that run through every byte value 16 times, since 7919 is odd. The noise includes
// NUL, line ends and brackets around the real content.
QByteArray junk() {
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
    return bytes;
}

}  // namespace

// Registers Write so that lists of it can serve as a data-table column.
Q_DECLARE_METATYPE(Write)

class TestIniFile : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void readInteger_data() {
        QTest::addColumn<QByteArray>("content");  // null: no file at all
        QTest::addColumn<int>("expected");
        const auto options = [](const QByteArray& lines) { return "[Options]\n" + lines + "\n"; };
        // A missing file and an empty file both give the default of 5.
        QTest::newRow("missing file") << QByteArray() << 5;
        QTest::newRow("empty file") << QByteArray("") << 5;
        QTest::newRow("decimal") << options("UDFontSize=40") << 40;
        // The value is not limited to what a control allows; any value that fits an int comes back
        // as stored.
        QTest::newRow("out of a control's range") << options("UDFontSize=100000") << 100000;
        QTest::newRow("negative") << options("UDFontSize=-7") << -7;
        QTest::newRow("plus sign") << options("UDFontSize=+3") << 3;
        QTest::newRow("leading zeros") << options("UDFontSize=007") << 7;
        QTest::newRow("largest") << options("UDFontSize=2147483647") << INT_MAX;
        QTest::newRow("smallest") << options("UDFontSize=-2147483648") << INT_MIN;
        // One past INT_MAX does not wrap. The whole value is refused and the default comes back.
        QTest::newRow("too large") << options("UDFontSize=2147483648") << 5;
        // A 0x or 0X prefix reads the rest as hexadecimal digits of either case; the prefix alone
        // is refused.
        QTest::newRow("0x20") << options("UDFontSize=0x20") << 32;
        QTest::newRow("0X20") << options("UDFontSize=0X20") << 32;
        QTest::newRow("hex letters") << options("UDFontSize=0xfF") << 255;
        QTest::newRow("0x alone") << options("UDFontSize=0x") << 5;
        QTest::newRow("0x1") << options("UDFontSize=0x1") << 1;
        // Hex values are taken as 32 unsigned bits and then read as an int, so 0xFFFFFFFF gives
        // -1, while a 33rd bit refuses the value.
        QTest::newRow("32-bit hex wraps") << options("UDFontSize=0xFFFFFFFF") << -1;
        QTest::newRow("hex beyond 32 bits") << options("UDFontSize=0x100000000") << 5;
        QTest::newRow("bad hex digit") << options("UDFontSize=0x2G") << 5;
        // A sign is accepted only before decimal digits.
        QTest::newRow("signed hex") << options("UDFontSize=-0x20") << 5;
        QTest::newRow("not an integer") << options("UDFontSize=abc") << 5;
        // The whole value must be the integer: trailing text, an inner blank or an empty value
        // each give the default.
        QTest::newRow("digits then text") << options("UDFontSize=12abc") << 5;
        QTest::newRow("inner blank") << options("UDFontSize=1 2") << 5;
        QTest::newRow("empty value") << options("UDFontSize=") << 5;
        // Blanks and tabs around the key, the equals sign and the value are ignored, and a quoted
        // value is read without its quotes.
        QTest::newRow("blanks around") << options("  UDFontSize \t=  40 \t") << 40;
        QTest::newRow("quoted") << options("UDFontSize=\"40\"") << 40;
        // Section and key names match regardless of case, and blanks inside the brackets are
        // ignored.
        QTest::newRow("key case") << QByteArray("[options]\nudfontsize=40\n") << 40;
        QTest::newRow("section blanks") << QByteArray("  [ Options ]  \nUDFontSize=40\n") << 40;
        // A key before any section header belongs to no section, so it is not found under Options.
        QTest::newRow("no section") << QByteArray("UDFontSize=40\n") << 5;
        QTest::newRow("other section")
            << QByteArray("[Other]\nUDFontSize=40\n[Options]\nX=1\n") << 5;
        // Only the first section with the name is searched; a later section of the same name is
        // ignored.
        QTest::newRow("first section of a name counts")
            << QByteArray("[Options]\nX=1\n[Other]\n[Options]\nUDFontSize=40\n") << 5;
        QTest::newRow("duplicate key: first wins") << options("UDFontSize=40\nUDFontSize=50") << 40;
        // A line starting with ';' is a comment, and a line without '=' is skipped, so the search
        // goes on to the next line.
        QTest::newRow("commented out") << options(";UDFontSize=40\nUDFontSize=41") << 41;
        QTest::newRow("line without =") << options("UDFontSize\nUDFontSize=42") << 42;
        // CRLF, a lone CR and a missing last line end all end a line, and a UTF-8 byte-order mark
        // before the first header is skipped.
        QTest::newRow("CRLF") << QByteArray("[Options]\r\nUDFontSize=40\r\n") << 40;
        QTest::newRow("CR only") << QByteArray("[Options]\rUDFontSize=40\r") << 40;
        QTest::newRow("no final line end") << QByteArray("[Options]\nUDFontSize=40") << 40;
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Options]\nUDFontSize=40\n") << 40;
        // A 1 MiB line before the key does not stop the search.
        QTest::newRow("long line before")
            << options("Junk=" + QByteArray(1 << 20, 'x') + "\nUDFontSize=40") << 40;
        // One hundred thousand 1s overflow int, so the default comes back.
        QTest::newRow("long value") << options("UDFontSize=" + QByteArray(100000, '1')) << 5;
        QTest::newRow("binary junk around")
            << (junk() + "\n[Options]\nUDFontSize=40\n" + junk()) << 40;
        QTest::newRow("binary junk only") << junk() << 5;
        // The explicit length 14 keeps the NUL and the 0 after it; a NUL inside the value makes it
        // no integer, instead of ending it at 4.
        QTest::newRow("NUL inside the line") << options(QByteArray("UDFontSize=4\0"
                                                                   "0",
                                                                   14))
                                             << 5;
    }
    void readInteger() {
        QFETCH(QByteArray, content);
        QFETCH(int, expected);
        testutils::Sandbox sandbox;
        const QString name = sandbox.path(QStringLiteral("marquetta.ini"));
        // A null content means no file is written, and the read must not create one, which the
        // last check confirms.
        if (!content.isNull())
            QVERIFY(!sandbox.write(QStringLiteral("marquetta.ini"), content).isEmpty());
        const IniFile ini(name);
        QCOMPARE(ini.ReadInteger(kOptions, QStringLiteral("UDFontSize"), 5), expected);
        QCOMPARE(QFile::exists(name), !content.isNull());
    }

    void readBool_data() {
        QTest::addColumn<QByteArray>("value");  // null: key missing
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        // Any integer other than zero, decimal or hex, is true. Text that is no integer gives the
        // default, so words such as yes or true are not read as flags.
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("2") << QByteArray("2") << false << true;
        QTest::newRow("-1") << QByteArray("-1") << false << true;
        QTest::newRow("0x0") << QByteArray("0x0") << true << false;
        QTest::newRow("0x10") << QByteArray("0x10") << false << true;
        QTest::newRow("not an integer, default true") << QByteArray("yes") << true << true;
        QTest::newRow("not an integer, default false") << QByteArray("true") << false << false;
        QTest::newRow("missing, default true") << QByteArray() << true << true;
        QTest::newRow("missing, default false") << QByteArray() << false << false;
    }
    void readBool() {
        QFETCH(QByteArray, value);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        testutils::Sandbox sandbox;
        // In the missing rows another key is written, so the section exists but the key does not.
        const QByteArray line = value.isNull() ? QByteArray("Other=1") : "CheckBox1=" + value;
        const IniFile ini(sandbox.write(QStringLiteral("a.ini"), "[Options]\n" + line + "\n"));
        QCOMPARE(ini.ReadBool(kOptions, QStringLiteral("CheckBox1"), defaultValue), expected);
    }

    void readString_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("plain") << QByteArray("EdtString=Hello world") << "Hello world";
        QTest::newRow("missing") << QByteArray("Other=x") << "(default)";
        // A value that is present but empty gives an empty string, not the default.
        QTest::newRow("empty, not the default") << QByteArray("EdtString=") << "";
        QTest::newRow("blanks trimmed") << QByteArray("EdtString = \t a b \t") << "a b";
        // One matching pair of double or single quotes is removed, keeping the blanks inside; only
        // the outer pair goes, and unmatched or lone quotes stay.
        QTest::newRow("double quotes") << QByteArray("EdtString=\"  a b  \"") << "  a b  ";
        QTest::newRow("single quotes") << QByteArray("EdtString='x'") << "x";
        QTest::newRow("one pair only") << QByteArray("EdtString=\"\"x\"\"") << "\"x\"";
        QTest::newRow("unmatched quotes") << QByteArray("EdtString=\"x'") << "\"x'";
        QTest::newRow("lone quote") << QByteArray("EdtString=\"") << "\"";
        QTest::newRow("equals in value") << QByteArray("EdtString=a=b") << "a=b";
        QTest::newRow("UTF-8") << QByteArray("EdtString=\xC3\x9C\x62\x65r \xE2\x9C\x93")
                               << QString::fromUtf8("\xC3\x9C\x62\x65r \xE2\x9C\x93");
        QTest::newRow("CRLF") << QByteArray("EdtString=abc\r") << "abc";
        // Values are cut to 2047 characters, and quotes are removed before the cut, so 3000 quoted
        // b's give 2047 b's with no quote left.
        QTest::newRow("2047 characters kept")
            << ("EdtString=" + QByteArray(2047, 'a')) << QString(2047, QLatin1Char('a'));
        QTest::newRow("longer cut to 2047")
            << ("EdtString=" + QByteArray(5000, 'a')) << QString(2047, QLatin1Char('a'));
        QTest::newRow("quotes stripped before cutting")
            << ("EdtString=\"" + QByteArray(3000, 'b') + "\"") << QString(2047, QLatin1Char('b'));
        // 2046 a's plus the emoji would be 2048 UTF-16 units. The cut drops the whole emoji
        // instead of keeping half of its surrogate pair.
        QTest::newRow("no half surrogate pair")
            << ("EdtString=" + QByteArray(2046, 'a') + emoji.toUtf8())
            << QString(2046, QLatin1Char('a'));
        // Bytes that are not valid UTF-8 do not end the value; they come back decoded as
        // QString::fromUtf8 decodes them.
        QTest::newRow("invalid UTF-8 does not stop the read")
            << QByteArray("EdtString=a\xFF\xFE") << QString::fromUtf8("a\xFF\xFE");
    }
    void readString() {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        testutils::Sandbox sandbox;
        const IniFile ini(sandbox.write(QStringLiteral("a.ini"), "[Options]\n" + line + "\n"));
        QCOMPARE(ini.ReadString(kOptions, QStringLiteral("EdtString"), QStringLiteral("(default)")),
                 expected);
    }

    void stringRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("plain") << "Marquetta" << QByteArray("Marquetta");
        QTest::newRow("empty") << "" << QByteArray("");
        QTest::newRow("inner blanks") << "a  b" << QByteArray("a  b");
        // A value with a blank or tab at either end is written inside double quotes, so that
        // reading does not trim it.
        QTest::newRow("leading blank") << "  lead" << QByteArray("\"  lead\"");
        QTest::newRow("trailing blank") << "trail " << QByteArray("\"trail \"");
        QTest::newRow("tab") << "\tx" << QByteArray("\"\tx\"");
        QTest::newRow("only blanks") << "   " << QByteArray("\"   \"");
        // A value already wrapped in a matching pair of quotes gets one more pair, since reading
        // removes exactly one pair.
        QTest::newRow("double-quoted") << "\"q\"" << QByteArray("\"\"q\"\"");
        QTest::newRow("single-quoted") << "'q'" << QByteArray("\"'q'\"");
        QTest::newRow("two quotes") << "\"\"" << QByteArray("\"\"\"\"");
        // Quotes that do not form a pair at both ends are written as they are, because reading
        // keeps them.
        QTest::newRow("lone quote") << "\"" << QByteArray("\"");
        QTest::newRow("quote at one end") << "\"q" << QByteArray("\"q");
        QTest::newRow("mixed quotes") << "'q\"" << QByteArray("'q\"");
        QTest::newRow("inner quotes") << "a \"b\" c" << QByteArray("a \"b\" c");
        // Text that looks like a header or a comment is stored raw, since it comes after the '='
        // and is read as a value.
        QTest::newRow("looks like a section") << "[Other]" << QByteArray("[Other]");
        QTest::newRow("looks like a comment") << ";x=1" << QByteArray(";x=1");
        QTest::newRow("UTF-8") << QString::fromUtf8(
                                      "\xC2\xA9 M\xC3\xBC\x6C\x6C\x65r \xF0\x9F\x98\x80")
                               << QByteArray("\xC2\xA9 M\xC3\xBC\x6C\x6C\x65r \xF0\x9F\x98\x80");
    }
    void stringRoundTrip() {
        QFETCH(QString, value);
        QFETCH(QByteArray, stored);
        testutils::Sandbox sandbox;
        const QString name = sandbox.path(QStringLiteral("a.ini"));
        IniFile ini(name);
        // The write returns an empty optional on success, hence the negation.
        QVERIFY(!ini.WriteString(kOptions, QStringLiteral("EdtString"), value));
        // A new file gets just the section header and the one line, each ended by \n.
        QCOMPARE(testutils::readAll(name), "[Options]\nEdtString=" + stored + "\n");
        QCOMPARE(ini.ReadString(kOptions, QStringLiteral("EdtString"), QStringLiteral("?")), value);
        // Written over an existing value, it reads back the same.
        QVERIFY(
            !ini.WriteString(kOptions, QStringLiteral("EdtString"), QStringLiteral("  other  ")));
        QVERIFY(!ini.WriteString(kOptions, QStringLiteral("EdtString"), value));
        QCOMPARE(ini.ReadString(kOptions, QStringLiteral("EdtString"), QStringLiteral("?")), value);
    }

    void lineBreaksBecomeSpaces() {
        testutils::Sandbox sandbox;
        IniFile ini(sandbox.path(QStringLiteral("a.ini")));
        // Each of \n, \r\n and \r becomes one space, so the value stays on one line and the key
        // written after it still reads back.
        QVERIFY(!ini.WriteString(kOptions, QStringLiteral("EdtString"),
                                 QStringLiteral("a\nb\r\nc\rd")));
        QVERIFY(!ini.WriteInteger(kOptions, QStringLiteral("After"), 1));
        QCOMPARE(ini.ReadString(kOptions, QStringLiteral("EdtString"), QString()),
                 QStringLiteral("a b c d"));
        QCOMPARE(ini.ReadInteger(kOptions, QStringLiteral("After"), 0), 1);
    }

    void integersAndFlagsRoundTrip() {
        testutils::Sandbox sandbox;
        IniFile ini(sandbox.path(QStringLiteral("a.ini")));
        for (const int value : {INT_MIN, -1, 0, 7, INT_MAX}) {
            // Every pass replaces the same key, so only the last value, INT_MAX, remains in the
            // file; the flags below are stored as 1 and 0.
            QVERIFY(!ini.WriteInteger(kOptions, QStringLiteral("SpinEdit6"), value));
            QCOMPARE(ini.ReadInteger(kOptions, QStringLiteral("SpinEdit6"), 5), value);
        }
        QVERIFY(!ini.WriteBool(kOptions, QStringLiteral("CheckBox1"), true));
        QVERIFY(!ini.WriteBool(kOptions, QStringLiteral("CheckBox2"), false));
        QCOMPARE(ini.ReadBool(kOptions, QStringLiteral("CheckBox1"), false), true);
        QCOMPARE(ini.ReadBool(kOptions, QStringLiteral("CheckBox2"), true), false);
        QCOMPARE(testutils::readAll(ini.FileName()),
                 QByteArray("[Options]\nSpinEdit6=2147483647\nCheckBox1=1\nCheckBox2=0\n"));
    }

    void newFileKeepsWriteOrder() {
        testutils::Sandbox sandbox;
        const QString name = sandbox.path(QStringLiteral("marquetta.ini"));
        IniFile ini(name);
        QCOMPARE(ini.FileName(), name);
        // The file does not exist until the first write creates it.
        QVERIFY(!QFile::exists(name));
        QVERIFY(!ini.WriteInteger(kOptions, QStringLiteral("UDBorderAlpha"), 255));
        QVERIFY(QFile::exists(name));
        QVERIFY(!ini.WriteInteger(kOptions, QStringLiteral("UDBorderRed"), 0));
        QVERIFY(
            !ini.WriteString(kOptions, QStringLiteral("EdtString"), QStringLiteral("Marquetta")));
        QVERIFY(!ini.WriteBool(kOptions, QStringLiteral("CheckBox1"), false));
        QVERIFY(
            !ini.WriteString(kOptions, QStringLiteral("Path"), QStringLiteral("/home/u/Pictures")));
        // Rewriting keeps the order.
        QVERIFY(!ini.WriteInteger(QStringLiteral("OPTIONS"), QStringLiteral("udborderred"), 128));
        QCOMPARE(testutils::readAll(name), QByteArray("[Options]\n"
                                                      "UDBorderAlpha=255\n"
                                                      "UDBorderRed=128\n"
                                                      "EdtString=Marquetta\n"
                                                      "CheckBox1=0\n"
                                                      "Path=/home/u/Pictures\n"));
    }

    void readsTheFileAsItIsNow() {
        testutils::Sandbox sandbox;
        const QString name = sandbox.path(QStringLiteral("a.ini"));
        IniFile first(name);
        const IniFile second(name);
        QVERIFY(!first.WriteInteger(kOptions, QStringLiteral("SpinEdit1"), 10));
        // Each read goes to the file on disk, so a second IniFile on the same path sees the first
        // one's write, an outside rewrite is seen at once, and a removed file gives the default.
        QCOMPARE(second.ReadInteger(kOptions, QStringLiteral("SpinEdit1"), 0), 10);
        sandbox.write(QStringLiteral("a.ini"), "[Options]\nSpinEdit1=20\n");
        QCOMPARE(first.ReadInteger(kOptions, QStringLiteral("SpinEdit1"), 0), 20);
        QVERIFY(QFile::remove(name));
        QCOMPARE(first.ReadInteger(kOptions, QStringLiteral("SpinEdit1"), 0), 0);
    }

    void valueExistsTellsAMissingKeyFromAnEmptyOne() {
        testutils::Sandbox sandbox;
        // Only the options section counts, whatever its case. An empty value and an unparsable one
        // both exist, while a missing key, a missing section or a missing file do not.
        const IniFile ini(sandbox.write(QStringLiteral("a.ini"),
                                        "[Other]\nText=x\n[options]\ntext=\nFlag=junk\n"));
        QVERIFY(ini.ValueExists(kOptions, QStringLiteral("Text")));
        QVERIFY(ini.ValueExists(kOptions, QStringLiteral("Flag")));
        QVERIFY(!ini.ValueExists(kOptions, QStringLiteral("Path")));
        QVERIFY(!ini.ValueExists(QStringLiteral("Missing"), QStringLiteral("Text")));
        QVERIFY(!IniFile(sandbox.path(QStringLiteral("none.ini")))
                     .ValueExists(kOptions, QStringLiteral("Text")));
    }

    void otherContentKept_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        // Comments, blank lines, CRLF ends and an unterminated last line must all survive a write
        // untouched.
        const QByteArray file =
            "; settings\r\n[Other]\r\nA=1\r\n\r\n[Options]\r\nUDFontSize = 40\r\nB=2\r\n\r\n"
            "[Last]\r\nC=3";
        // Only the value changes; the blanks around '=' and the key's spelling stay.
        QTest::newRow("value replaced in place")
            << file << "udfontsize"
            << QByteArray(
                   "; settings\r\n[Other]\r\nA=1\r\n\r\n[Options]\r\nUDFontSize = 9\r\nB=2"
                   "\r\n\r\n[Last]\r\nC=3");
        // A new key goes after the last non-blank line of its section, comments included, so the
        // blank lines before the next header stay where they are.
        QTest::newRow("new key at the end of its section")
            << file << "New"
            << QByteArray(
                   "; settings\r\n[Other]\r\nA=1\r\n\r\n[Options]\r\nUDFontSize = 40\r\nB=2"
                   "\r\nNew=9\r\n\r\n[Last]\r\nC=3");
        QTest::newRow("first of duplicate keys replaced")
            << QByteArray("[Options]\nA=1\nA=2\n") << "A" << QByteArray("[Options]\nA=9\nA=2\n");
        // The old quotes are dropped along with the old value.
        QTest::newRow("quoted value replaced")
            << QByteArray("[Options]\nA=\"  x  \"\n") << "A" << QByteArray("[Options]\nA=9\n");
        QTest::newRow("empty value replaced")
            << QByteArray("[Options]\nA=\nB=1\n") << "A" << QByteArray("[Options]\nA=9\nB=1\n");
        QTest::newRow("new key after a trailing comment")
            << QByteArray("[Options]\nA=1\n; note\n\n[B]\n") << "New"
            << QByteArray("[Options]\nA=1\n; note\nNew=9\n\n[B]\n");
        QTest::newRow("new key in an empty section")
            << QByteArray("[Options]\n\n[B]\nX=1\n") << "New"
            << QByteArray("[Options]\nNew=9\n\n[B]\nX=1\n");
        // A missing final line end is added before the new line, in the line ending the file
        // already uses: \n here, CRLF or CR in the rows below.
        QTest::newRow("new key after a last line without line end")
            << QByteArray("[Options]\nA=1") << "New" << QByteArray("[Options]\nA=1\nNew=9\n");
        // A missing section is appended at the end of the file, holding only the new key.
        QTest::newRow("new section after other sections")
            << QByteArray("[Other]\nA=1\n") << "New"
            << QByteArray("[Other]\nA=1\n[Options]\nNew=9\n");
        QTest::newRow("new section after a last line without line end")
            << QByteArray("[Other]\r\nA=1") << "New"
            << QByteArray("[Other]\r\nA=1\r\n[Options]\r\nNew=9\r\n");
        // A byte-order mark stays at the front of the file, even when it is all the file holds.
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[Options]\nA=1\n") << "A"
                                              << QByteArray("\xEF\xBB\xBF[Options]\nA=9\n");
        QTest::newRow("byte-order mark alone")
            << QByteArray("\xEF\xBB\xBF") << "New" << QByteArray("\xEF\xBB\xBF[Options]\nNew=9\n");
        QTest::newRow("CR line ends kept")
            << QByteArray("[Options]\rA=1\r") << "New" << QByteArray("[Options]\rA=1\rNew=9\r");
        QTest::newRow("junk kept") << (junk() + "\n[Options]\nA=1\n" + junk()) << "A"
                                   << (junk() + "\n[Options]\nA=9\n" + junk());
        // The A before any section is not in Options, so a new A is added to the section and the
        // first one is kept.
        QTest::newRow("keys before any section kept") << QByteArray("A=1\n[Options]\nB=2\n") << "A"
                                                      << QByteArray("A=1\n[Options]\nB=2\nA=9\n");
        QTest::newRow("long line kept")
            << ("[Options]\nLong=" + QByteArray(1 << 20, 'y') + "\nA=1\n") << "A"
            << ("[Options]\nLong=" + QByteArray(1 << 20, 'y') + "\nA=9\n");
    }
    void otherContentKept() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        testutils::Sandbox sandbox;
        IniFile ini(sandbox.write(QStringLiteral("a.ini"), before));
        QVERIFY(!ini.WriteInteger(kOptions, key, 9));
        QCOMPARE(testutils::readAll(ini.FileName()), after);
        // The value reads back through the same object, showing that the edit landed in the right
        // section.
        QCOMPARE(ini.ReadInteger(kOptions, key, 0), 9);
    }

    // Writes collected and committed together give, byte for byte, the file
    // that the same writes made one by one give, whatever the file held.
    void oneReplacementEqualsTheWritesOneByOne_data() {
        QTest::addColumn<QByteArray>("before");  // null: no file at all
        QTest::addColumn<QList<Write>>("writes");
        // Each file holds something that a single rewrite could treat differently from repeated
        // ones: line ends, a byte-order mark, duplicates, junk, NUL bytes, missing or repeated
        // sections, quoting, or a missing final line end.
        const QList<std::pair<const char*, QByteArray>> files{
            {"no file", QByteArray()},
            {"empty file", QByteArray("")},
            {"window's own file",
             "[Options]\nUDBorderAlpha=1\nUDBorderRed=2\nEdtString=old\nCheckBox1=1\n"
             "Path=/old\n"},
            {"CRLF", "[Options]\r\nUDFontSize=40\r\nEdtString=old\r\n\r\n[Next]\r\nA=1\r\n"},
            {"CR only", "[Options]\rUDFontSize=40\r"},
            {"byte-order mark", "\xEF\xBB\xBF[Options]\nUDFontSize=40\n"},
            {"byte-order mark alone", "\xEF\xBB\xBF"},
            {"duplicate keys",
             "[Options]\nUDFontSize=1\nudfontsize=2\nUDFONTSIZE=3\nPath=a\nPATH=b\n"},
            {"duplicate sections",
             "[Options]\nUDBorderRed=1\n[Other]\nB=2\n[options]\nUDFontSize=9\nEdtString=x\n"},
            {"junk and overlong lines", junk() + "\n[Options]\nLong=" + QByteArray(1 << 20, 'y') +
                                            "\nUDFontSize=40\n" + junk()},
            {"NUL bytes", QByteArray("[Options]\nUDFont\0Size=1\nEdtString=a\0b\n", 37)},
            {"missing section", "[Other]\nUDFontSize=1\nEdtString=x\n"},
            {"other sections around",
             "; settings\n[Before]\nX=1\n\n[Options]\nUnknown=keep me\n; note\n\n\n[After]\nY=2"},
            {"keys in another order",
             "[Options]\nCheckBox3=1\nPath=/x\nEdtString=a\nSpinEdit5=3\nUDBorderAlpha=0\n"},
            {"quoted values", "[Options]\nEdtString=\"  x  \"\nPath='/a b'\nUDFontSize = \"7\"\n"},
            {"last line without line end", "[Options]\nUDFontSize=40"},
            {"section last without line end", "[Other]\r\nA=1\r\n[Options]"},
            {"other section last without line end", "[Other]\r\nA=1"},
            {"empty section before another", "[Options]\n\n\n[B]\nX=1\n"},
            {"keys before any section", "UDFontSize=3\nEdtString=x\n[Options]\nCheckBox1=1\n"},
            {"blanks around names", "  [ options ]  \n  udfontsize \t=  40 \t\n\t\n"},
            {"comments only", "; one\n; two\n"},
        };
        const QList<Write> window = windowWrites();
        // Mixes sections, repeats of the same names in other cases, new sections, a value that
        // needs quotes, a line break and an empty value.
        QList<Write> mixed{
            {"Options", "UDFontSize", "12"},
            {"Extra", "First", "1"},
            {"Options", "NewKey", "  needs quotes  "},
            {"options", "udfontsize", "13"},
            {"Other", "B", "\"quoted\""},
            {"EXTRA", "first", "2"},
            {"Extra", "Second", "line\nbreak"},
            {"Options", "newkey", "again"},
            {"Options", "Path", "/home/u/Pictures"},
            {"Third", "A", ""},
        };
        // Names that read back as something else take the one-by-one way.
        QList<Write> odd{
            {"Options", "UDFontSize", "1"},
            {"Options", "[Trap", "x"},
            {"Options", "UDBorderRed", "2"},
            {"Options", " padded ", "3"},
            {"Options", "padded", "4"},
            {"Odd]Section", "K", "5"},
            {"Odd", "K", "6"},
        };
        // Each file is paired with each of the three write lists.
        for (const auto& [name, before] : files) {
            QTest::addRow("%s, window", name) << before << window;
            QTest::addRow("%s, mixed", name) << before << mixed;
            QTest::addRow("%s, odd names", name) << before << odd;
        }
    }
    void oneReplacementEqualsTheWritesOneByOne() {
        QFETCH(QByteArray, before);
        QFETCH(QList<Write>, writes);
        testutils::Sandbox sandbox;
        const QString oneByOne = sandbox.path(QStringLiteral("one-by-one.ini"));
        const QString together = sandbox.path(QStringLiteral("together.ini"));
        // Both files start identical, or both are absent.
        if (!before.isNull()) {
            QVERIFY(!sandbox.write(QStringLiteral("one-by-one.ini"), before).isEmpty());
            QVERIFY(!sandbox.write(QStringLiteral("together.ini"), before).isEmpty());
        }
        IniFile file(oneByOne);
        IniWrites batch(together);
        for (const Write& write : writes) {
            QVERIFY(!file.WriteString(write.section, write.key, write.value));
            batch.WriteString(write.section, write.key, write.value);
        }
        // Until Commit, the collected writes leave the file untouched, or still absent if it never
        // existed.
        QVERIFY(!QFile::exists(together) || testutils::readAll(together) == before);
        QVERIFY(!batch.Commit());
        // The comparison is of raw bytes, so line ends, quoting and order must all agree.
        QCOMPARE(testutils::readAll(together), testutils::readAll(oneByOne));
        // Only the two files remain, hidden ones included, so the commit leaves nothing else in
        // the folder.
        QCOMPARE(QDir(sandbox.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void namesBeyondAsciiMatchWithoutRegardToCase() {
        testutils::Sandbox sandbox;
        // The names asked for differ from the stored ones only in the case of letters beyond
        // ASCII. Of the two matching keys, the first is read and the first is changed, and the
        // second keeps its 8.
        const QString name =
            sandbox.write(QStringLiteral("a.ini"),
                          "[Opti\xC3\xB6ns]\nGR\xC3\x96SSE=7\ngr\xC3\xb6sse=8\n\xC3\x96l=1\n");
        const QString section = QString::fromUtf8("OPTI\xC3\x96NS");
        const QString key = QString::fromUtf8("Gr\xC3\xB6sse");
        QCOMPARE(IniContent::FromFile(name).ReadInteger(section, key, 0), 7);
        IniWrites writes(name);
        writes.WriteInteger(section, key, 9);
        writes.WriteInteger(section, QString::fromUtf8("\xC3\xB6L"), 2);
        QVERIFY(!writes.Commit());
        QCOMPARE(testutils::readAll(name),
                 QByteArray("[Opti\xC3\xB6ns]\nGR\xC3\x96SSE=9\ngr\xC3\xb6sse=8\n\xC3\x96l=2\n"));
    }

    void nothingToWriteLeavesTheFileAsItWas() {
        testutils::Sandbox sandbox;
        const QByteArray content("[Options]\r\nA = 1 \r\n");
        const QString name = sandbox.write(QStringLiteral("a.ini"), content);
        // A commit with no writes leaves the bytes alone, including the CRLF ends and the blanks
        // around the value.
        QVERIFY(!IniWrites(name).Commit());
        QCOMPARE(testutils::readAll(name), content);
    }

    // The content is read when it is loaded; later changes of the file do
    // not reach it.
    void contentIsReadOnce() {
        testutils::Sandbox sandbox;
        const QString name =
            sandbox.write(QStringLiteral("a.ini"), "[Options]\nSpinEdit1=10\nText=\" a \"\n");
        const IniContent content = IniContent::FromFile(name);
        sandbox.write(QStringLiteral("a.ini"), "[Options]\nSpinEdit1=20\n");
        // The content loaded earlier keeps 10 after the file is rewritten and even after it is
        // removed; names still match without regard to case.
        QCOMPARE(content.ReadInteger(kOptions, QStringLiteral("SpinEdit1"), 0), 10);
        QVERIFY(QFile::remove(name));
        QCOMPARE(content.ReadInteger(kOptions, QStringLiteral("spinedit1"), 0), 10);
        QCOMPARE(content.ReadString(kOptions, QStringLiteral("Text"), QString()),
                 QStringLiteral(" a "));
        QVERIFY(!content.ValueExists(kOptions, QStringLiteral("Missing")));
        QCOMPARE(IniContent::FromFile(name).ReadInteger(kOptions, QStringLiteral("SpinEdit1"), 5),
                 5);
        // A default-made IniContent holds nothing, so every read gives the default.
        QCOMPARE(IniContent().ReadString(kOptions, QStringLiteral("Text"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    // A commit that fails leaves the file as it was and says so once.
    void failedCommitKeepsTheFile() {
        testutils::Sandbox sandbox;
        const QString name = sandbox.path(QStringLiteral("marquetta.ini"));
        // A folder at the file's path makes the write fail.
        QVERIFY(QDir().mkpath(name));
        IniWrites writes(name);
        writes.WriteInteger(kOptions, QStringLiteral("A"), 1);
        writes.WriteBool(kOptions, QStringLiteral("B"), true);
        QCOMPARE(errorOf([&] { return writes.Commit(); }),
                 QStringLiteral("Unable to write to ") + name);
        // The folder is still in place after the failure.
        QVERIFY(QFileInfo(name).isDir());
    }

    void unwritablePlaces_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("below a regular file") << "file";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a named pipe") << "fifo";
    }
    void unwritablePlaces() {
        QFETCH(QString, kind);
        testutils::Sandbox sandbox;
        QString name;
        if (kind == QLatin1String("file")) {
            // A path below a regular file cannot be created at all.
            name = sandbox.write(QStringLiteral("plain"), "x") + QStringLiteral("/marquetta.ini");
        } else if (kind == QLatin1String("folder")) {
            name = sandbox.path(QStringLiteral("marquetta.ini"));
            QVERIFY(QDir().mkpath(name));
        } else {
            name = sandbox.path(QStringLiteral("marquetta.ini"));
            // mkfifo returns 0 on success; the path then names a pipe rather than a file.
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        }
        IniFile ini(name);
        // Reading falls back to the default without blocking on a pipe.
        QCOMPARE(ini.ReadInteger(kOptions, QStringLiteral("A"), 5), 5);
        // All three kinds of write report the same message with the path.
        QCOMPARE(errorOf([&] { return ini.WriteInteger(kOptions, QStringLiteral("A"), 1); }),
                 QStringLiteral("Unable to write to ") + name);
        QCOMPARE(errorOf([&] {
                     return ini.WriteString(kOptions, QStringLiteral("A"), QStringLiteral("x"));
                 }),
                 QStringLiteral("Unable to write to ") + name);
        QCOMPARE(errorOf([&] { return ini.WriteBool(kOptions, QStringLiteral("A"), true); }),
                 QStringLiteral("Unable to write to ") + name);
    }

    void readOnlyMount() {
        testutils::Sandbox sandbox;
        QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("view"))));
        const QByteArray content("[Options]\nA=1\n");
        sandbox.write(QStringLiteral("data/marquetta.ini"), content);
        testutils::Mounts mounts;
        // Binds the data folder read-only onto view; the test is skipped where bind mounts are not
        // allowed.
        if (!mounts.bind(sandbox.path(QStringLiteral("data")), sandbox.path(QStringLiteral("view")),
                         true)) {
            QSKIP(qPrintable(QStringLiteral("bind mounts are not available here: ") +
                             mounts.error()));
        }
        const QString name = sandbox.path(QStringLiteral("view/marquetta.ini"));
        IniFile ini(name);
        QCOMPARE(ini.ReadInteger(kOptions, QStringLiteral("A"), 0), 1);
        QCOMPARE(errorOf([&] { return ini.WriteInteger(kOptions, QStringLiteral("A"), 2); }),
                 QStringLiteral("Unable to write to ") + name);
        // Creating a new file in the read-only folder fails as well.
        IniFile missing(sandbox.path(QStringLiteral("view/new.ini")));
        QCOMPARE(errorOf([&] { return missing.WriteInteger(kOptions, QStringLiteral("A"), 2); }),
                 QStringLiteral("Unable to write to ") + missing.FileName());
        // The file under the mount keeps its bytes.
        QCOMPARE(testutils::readAll(sandbox.path(QStringLiteral("data/marquetta.ini"))), content);
    }

    void writableFileInReadOnlyFolder() {
        testutils::Sandbox sandbox;
        QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(sandbox.path(QStringLiteral("view"))));
        sandbox.write(QStringLiteral("data/marquetta.ini"), "[Options]\nA=1\n");
        const QString real = sandbox.write(QStringLiteral("real.ini"), "; mine\n[Options]\nA=1\n");
        testutils::Mounts mounts;
        // The folder is read-only, but the file is bound writable over its place, so the writes
        // can only succeed by changing the existing file, since no entry can be created or renamed
        // in the folder.
        if (!mounts.bind(sandbox.path(QStringLiteral("data")), sandbox.path(QStringLiteral("view")),
                         true) ||
            !mounts.bind(real, sandbox.path(QStringLiteral("view/marquetta.ini")), false)) {
            QSKIP(qPrintable(QStringLiteral("bind mounts are not available here: ") +
                             mounts.error()));
        }
        IniFile ini(sandbox.path(QStringLiteral("view/marquetta.ini")));
        QVERIFY(!ini.WriteInteger(kOptions, QStringLiteral("A"), 2));
        QVERIFY(!ini.WriteInteger(kOptions, QStringLiteral("B"), 3));
        // The comment line and the order are kept in the real file, with A replaced and B added at
        // the end of the section.
        QCOMPARE(testutils::readAll(real), QByteArray("; mine\n[Options]\nA=2\nB=3\n"));
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
