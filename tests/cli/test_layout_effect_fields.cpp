/*
 * Checks each row of kLayoutEffectFields: its field round-trips through the settings file and the
 * command line, changes the style hash, keeps to its range, and shows up in the help.
 * AddRowPerValue turns each row's OtherValues into data rows. Each data row carries a SetField
 * closure that writes the value into a StoredLayoutEffects, and into the row's KeptValue member
 * too when the row has one. Each test slot starts from a default StoredLayoutEffects, applies that
 * closure, and compares the results with SameEffects. On failure, Differences lists the keys that
 * differ. Both fold over the same table, so a new row is checked with no change here.
 */
#include <QtTest>
#include <functional>
#include <limits>

#include "cli/command_line.h"
#include "core/batch/style_hash.h"
#include "core/settings/ini_file.h"
#include "core/settings/layout_effect_options.h"
#include "core/settings/layout_effects_settings.h"
#include "testutils.h"

using namespace marquetta;

// Walks the rows of the layout effects: every field, set to values other
// than its start, comes back the same through the settings file and through
// the command line, and changes the style hash. A new field is walked as soon
// as it has its row.
namespace {

using SetField = std::function<void(StoredLayoutEffects&)>;

// Uses the view's size rather than a terminator, since a string_view need not end in a null.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Every field of both, compared one by one.
bool SameEffects(const LayoutEffects& a, const LayoutEffects& b) {
    // Each row's Field is a pointer to member. The && fold stops at the first field that differs.
    return std::apply([&](const auto&... row) { return ((a.*row.Field == b.*row.Field) && ...); },
                      kLayoutEffectFields);
}

// The names of the fields that differ, for a failure's message.
QStringList Differences(const LayoutEffects& a, const LayoutEffects& b) {
    QStringList names;
    // A comma fold over the rows appends the Key of each differing field, in table order.
    std::apply(
        [&](const auto&... row) {
            ((a.*row.Field == b.*row.Field ? void() : void(names << Latin1(row.Description.Key))),
             ...);
        },
        kLayoutEffectFields);
    return names;
}

// The words of the command line that give `effects`' value of the option
// named `option`, written as a user would.
QStringList ArgumentsFor(const LayoutEffects& effects, std::string_view option) {
    QStringList words;
    QStringList point;
    // VisitFields calls this once per field. Only fields whose option name matches add words, so
    // other fields give nothing.
    VisitFields(effects, [&](const auto& value, const auto& field, const auto&) {
        using T = std::remove_cvref_t<decltype(value)>;
        if (field.Option.Name != option) return;
        const QString name = Latin1(option);
        if constexpr (std::is_same_v<T, bool>) {
            switch (field.Option.Form) {
                case OptionForm::Choice:
                    words << name << Latin1(value ? field.Option.OnWord : field.Option.OffWord);
                    break;
                case OptionForm::Switch:
                    // A switch that is off is written as "--no-" plus the name without its leading
                    // dashes, so "--multi-line" becomes "--no-multi-line".
                    words << (value ? name : QStringLiteral("--no-") + name.mid(2));
                    break;
                case OptionForm::Flag:
                    // A flag has no written form for off, so a row that sets one off fails here.
                    QVERIFY2(value, "a flag only turns its field on");
                    words << name;
                    break;
                case OptionForm::Value:
                case OptionForm::PointX:
                case OptionForm::PointY:
                    QFAIL("a switch is a choice, a switch or a flag");
            }
        } else if constexpr (std::is_same_v<T, int>) {
            // Two fields share a point option. The first field visited waits in `point`, and the
            // option is written only once the second arrives. Offsets 4 and 4 give "--offset"
            // "4,4", joined in the order visited.
            if (field.Option.Form == OptionForm::Value) {
                words << name << QString::number(value);
            } else {
                point << QString::number(value);
                if (point.size() == 2) words << name << point.join(QLatin1Char(','));
            }
        } else if constexpr (std::is_same_v<T, double>) {
            // Seventeen significant digits let the parser rebuild the exact double. The value is
            // attached with '=', which is why the caller checks startsWith rather than equality.
            words << name + QLatin1Char('=') + QString::number(value, 'g', 17);
        } else if constexpr (std::is_same_v<T, ARGB>) {
            // Zero-padded eight-digit hex, so 0x0A1B2C3D becomes "#0a1b2c3d".
            words << name << QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0'));
        } else if constexpr (std::is_enum_v<T>) {
            // The word is upper-cased, so the parse must accept enum words in any case.
            words << name << WordOf(field, value).toUpper();
        } else {
            // The only remaining field type is QString, passed as one word.
            words << name << value;
        }
    });
    return words;
}

template <class T>
QString Shown(T value) {
    if constexpr (std::is_same_v<T, QString>) {
        return QLatin1Char('"') + value + QLatin1Char('"');
    } else if constexpr (std::is_enum_v<T>) {
        return QString::number(static_cast<int>(value));
    } else {
        return QString::number(value);
    }
}

// Values other than the field's start: a switch turned over, a number's
// bounds and a value between, colours and texts that need their notation.
template <class T>
QList<T> OtherValues(const StyleField<T>& field) {
    QList<T> values;
    if constexpr (std::is_same_v<T, bool>) {
        values = {!field.Start};
    } else if constexpr (std::is_same_v<T, int>) {
        // The bounds and just past the middle. A range of 0 to 50 gives 0, 50 and 26.
        values = {field.Minimum, field.Maximum, (field.Minimum + field.Maximum) / 2 + 1};
    } else if constexpr (std::is_same_v<T, double>) {
        // The bounds and a third of the way up. A range of 1 to 100 gives 1, 100 and 34.
        values = {field.Minimum, field.Maximum,
                  field.Minimum + (field.Maximum - field.Minimum) / 3};
    } else if constexpr (std::is_same_v<T, ARGB>) {
        values = {0x00000000u, 0xFFFFFFFFu, 0x0A1B2C3Du};
    } else if constexpr (std::is_enum_v<T>) {
        // Enum values are taken as 0 up to one below the number of words. Each index stands for
        // one word.
        for (std::size_t i = 0; i < field.Words.size(); ++i) values << static_cast<T>(i);
    } else {
        // Texts with line breaks, backslashes, braces, a non-ASCII letter, quotes and a trailing
        // space. The last one holds a literal backslash-n that must not come back as a break.
        values = {QStringLiteral("one"), QStringLiteral("first\nC:\\new {n}\n\n\u00e9 \"quoted\" "),
                  QStringLiteral("\\n is not a break")};
    }
    // Drops whichever value equals the start, so every data row really changes the field. A bound
    // equal to the start gets no row.
    values.removeAll(StartValue(field));
    return values;
}

// One row per field and value.
void AddRowPerValue() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("option");
    QTest::addColumn<SetField>("set");
    std::apply(
        [](const auto&... row) {
            const auto add = [](const auto& row) {
                const auto& field = row.Description;
                for (const auto& value : OtherValues(field)) {
                    const auto member = row.Field;
                    const auto kept = row.KeptValue;
                    // Captures by value so the closure outlives the row. `kept` is nullptr for
                    // rows without a kept value, and the if constexpr then skips the second write.
                    const SetField set = [member, kept, value](StoredLayoutEffects& stored) {
                        stored.Effects.*member = value;
                        if constexpr (!std::is_null_pointer_v<decltype(kept)>) stored.*kept = value;
                    };
                    // Rows are named like "Key = value", using Shown for the value.
                    QTest::addRow("%s = %s", field.Key.data(), qPrintable(Shown(value)))
                        << Latin1(field.Key) << Latin1(field.Option.Name) << set;
                }
            };
            (add(row), ...);
        },
        kLayoutEffectFields);
}

}  // namespace

// Lets SetField travel through QTest's data columns and QFETCH.
Q_DECLARE_METATYPE(SetField)

class TestLayoutEffectFields : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void everyFieldHasARow() {
        // A member of LayoutEffects without a row makes the counts differ, so this fails until the
        // row is added.
        QCOMPARE(kLayoutEffectFieldCount, AggregateFieldCount<LayoutEffects>());
        QVERIFY(kLayoutEffectFieldCount >= 13);
    }

    void roundTripsThroughTheSettingsFile_data() { AddRowPerValue(); }
    void roundTripsThroughTheSettingsFile() {
        QFETCH(QString, key);
        QFETCH(SetField, set);
        StoredLayoutEffects stored;
        set(stored);
        // Guards against a closure that leaves the start value in place, which would make the
        // round trip prove nothing.
        QVERIFY2(!SameEffects(stored.Effects, LayoutEffects{}), "the value is not the start value");
        testutils::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("marquetta.ini"));
        IniWrites writes(file);
        WriteLayoutEffects(writes, stored);
        // The test treats a falsy result from Commit as success.
        QVERIFY(!writes.Commit());
        const QByteArray bytes = testutils::readAll(file);
        // The key must start a line of its own and be followed by '='.
        QVERIFY2(bytes.contains('\n' + key.toLatin1() + '='), bytes.constData());
        const StoredLayoutEffects read = ReadLayoutEffects(IniContent::FromFile(file));
        QVERIFY2(SameEffects(read.Effects, stored.Effects),
                 qPrintable(Differences(read.Effects, stored.Effects).join(' ')));
        // The kept value is not part of LayoutEffects, so it is compared separately.
        QCOMPARE(read.RelativeSizeValue, stored.RelativeSizeValue);
        // Written again, the file is the same to the byte.
        IniWrites again(file);
        WriteLayoutEffects(again, read);
        QVERIFY(!again.Commit());
        // Reading and writing again must not change the formatting or the order of keys.
        QCOMPARE(testutils::readAll(file), bytes);
    }

    void roundTripsThroughTheCommandLine_data() { AddRowPerValue(); }
    void roundTripsThroughTheCommandLine() {
        QFETCH(QString, option);
        QFETCH(SetField, set);
        StoredLayoutEffects stored;
        set(stored);
        QStringList arguments = ArgumentsFor(stored.Effects, option.toStdString());
        QVERIFY(!arguments.isEmpty());
        // Also covers doubles, whose single word is "name=value".
        QVERIFY(arguments.first().startsWith(option));
        // The help names the option, and the option alone changes the field.
        QVERIFY2(HelpText().contains(QStringLiteral("  ") + option), qPrintable(option));
        // p.jpg gives the parse the input file it needs.
        const CommandLine line = ParseCommandLine(arguments << QStringLiteral("p.jpg"));
        LayoutEffects given;
        ApplyOverrides(given, line.Batch.Overrides);
        QVERIFY2(
            SameEffects(given, stored.Effects),
            qPrintable(arguments.join(' ') + ": " + Differences(given, stored.Effects).join(' ')));
        // Not given, the option leaves every field as it was.
        LayoutEffects untouched = stored.Effects;
        // With no options at all, the overrides leave a non-start value untouched.
        ApplyOverrides(untouched, ParseCommandLine({QStringLiteral("p.jpg")}).Batch.Overrides);
        QVERIFY(SameEffects(untouched, stored.Effects));
    }

    void changesTheStyleHash_data() { AddRowPerValue(); }
    void changesTheStyleHash() {
        QFETCH(SetField, set);
        WatermarkStyle style;
        style.WatermarkText = QStringLiteral("(c) 2026");
        RenderSettings settings;
        // The hash of default settings, taken before the field changes.
        const QString before = StyleHash(style, settings, false, 0);
        StoredLayoutEffects stored;
        set(stored);
        settings.Effects = stored.Effects;
        QVERIFY(StyleHash(style, settings, false, 0) != before);
    }

    // A number beyond its range: the option refuses it with the range's
    // bounds, the settings file's value is forced in.
    void numbersKeepToTheirRange_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<SetField>("forced");
        std::apply(
            [](const auto&... row) {
                const auto add = [](const auto& row) {
                    const auto& field = row.Description;
                    using T = std::remove_cvref_t<decltype(field.Start)>;
                    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
                        // One past the maximum: an int goes up by 1, a double by 1.0.
                        const T beyond = field.Maximum + 1;
                        const auto member = row.Field;
                        const auto kept = row.KeptValue;
                        const T maximum = field.Maximum;
                        // Reading the settings file is expected to bring the value down to the
                        // maximum.
                        const SetField forced = [member, kept, maximum](StoredLayoutEffects& s) {
                            s.Effects.*member = maximum;
                            if constexpr (!std::is_null_pointer_v<decltype(kept)>)
                                s.*kept = maximum;
                        };
                        // Builds "[Section]\nKey=beyond\n". It adds "SwitchKey=1" when the row
                        // names a switch key.
                        QByteArray line = '[' + Latin1(field.Section).toLatin1() + "]\n" +
                                          Latin1(field.Key).toLatin1() + '=' +
                                          QByteArray::number(beyond) + '\n';
                        if (!field.SwitchKey.empty())
                            line +=
                                QByteArray(field.SwitchKey.data(), field.SwitchKey.size()) + "=1\n";
                        QStringList arguments{Latin1(field.Option.Name), QString::number(beyond)};
                        // The other coordinate of a point is 0, so an X maximum of 10000 gives
                        // "10001,0" and a Y maximum gives "0,10001".
                        if (field.Option.Form == OptionForm::PointX)
                            arguments.last() += QStringLiteral(",0");
                        if (field.Option.Form == OptionForm::PointY)
                            arguments.last().prepend(QStringLiteral("0,"));
                        QTest::addRow("%s", field.Key.data())
                            << Latin1(field.Key) << arguments << line << forced;
                    }
                };
                (add(row), ...);
            },
            kLayoutEffectFields);
    }
    void numbersKeepToTheirRange() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, line);
        QFETCH(SetField, forced);
        // The command line refuses the value outright instead of clamping it.
        QVERIFY_THROWS_EXCEPTION(UsageError,
                                 ParseCommandLine(arguments << QStringLiteral("p.jpg")));
        StoredLayoutEffects expected;
        forced(expected);
        // Parses the built text directly, without a file.
        const StoredLayoutEffects read = ReadLayoutEffects(IniContent(line));
        QVERIFY2(SameEffects(read.Effects, expected.Effects),
                 qPrintable(Differences(read.Effects, expected.Effects).join(' ')));
    }

    // The help of each option says what it takes, from the same row as
    // the parser's checks.
    void helpGivesEachRange_data() {
        QTest::addColumn<QString>("text");
        // Each row's text is matched against the help after simplified(), so wrapped lines still
        // match.
        QTest::newRow("tile gap") << "gap between copies, percent of the mark's width and height, "
                                     "0 to 1000 (default: 50)";
        QTest::newRow("blur") << "blur radius, 0 to 50 (default: 4)";
        QTest::newRow("offset") << "X and Y from -10000 to 10000 (default: 4,4)";
        QTest::newRow("relative size") << "1 to 100, fractions allowed";
        QTest::newRow("rotate about") << "--rotate-about text|corner";
        QTest::newRow("stagger") << "(default: on)";
        QTest::newRow("shadow colour") << "shadow colour with opacity (default: #80000000)";
        QTest::newRow("multi-line switch") << "--multi-line, --no-multi-line";
        QTest::newRow("multi-line text") << "--multi-line-text TEXT";
        QTest::newRow("logo position")
            << "--logo-position alone|left|right|above|below the logo alone in the text's place, "
               "or beside the text (default: left)";
        QTest::newRow("logo size") << "--logo-size N the logo's size in the unit of "
                                      "--logo-size-unit, 1 to 10000 (default: 100)";
        QTest::newRow("logo size unit") << "--logo-size-unit pixels|text|picture";
    }
    void helpGivesEachRange() {
        QFETCH(QString, text);
        // simplified() joins the help's line breaks and runs of spaces into single spaces.
        const QString help = HelpText().simplified();
        QVERIFY2(help.contains(text), qPrintable(text));
        // Every line of the raw help must fit in 82 characters.
        for (const QString& line : HelpText().split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 82, qPrintable(line));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestLayoutEffectFields)
#include "test_layout_effect_fields.moc"
