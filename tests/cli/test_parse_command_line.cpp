/*
 * Drives ParseCommandLine in process with Qt Test's data-driven slots, where each slot ending in
 * _data adds rows and its twin runs once per row through QFETCH. The checks cover what each option
 * leaves in the returned CommandLine's Batch fields and Overrides, which inputs raise a UsageError
 * and with what exact message, and what HelpText lists. The ranges of whole-number options come
 * from the StyleOptions table through RangeOf, so those rows follow the table rather than fixed
 * numbers. No state is shared between slots: every call parses a fresh argument list.
 */
#include <QtTest>
#include <optional>

#include "cli/command_line.h"
#include "core/settings/style_options.h"

using namespace marquetta;

// Registers std::optional<bool> with Qt's metatype system so that effectSwitches_data can make
// columns of that type and effectSwitches can QFETCH them.
Q_DECLARE_METATYPE(std::optional<bool>)

// The command line read in process: what each option leaves in the command.
class TestParseCommandLine : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The rows show that the flag's position among the pictures does not matter, and that "--"
    // ends the options, so a later "--quiet" is read as a picture path and Quiet stays false.
    void quietIsOffUnlessAsked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("not given") << QStringList{"p.jpg"} << false;
        QTest::newRow("before the pictures") << QStringList{"--quiet", "p.jpg"} << true;
        QTest::newRow("after the pictures") << QStringList{"p.jpg", "--quiet"} << true;
        QTest::newRow("with other flags")
            << QStringList{"--dry-run", "--quiet", "--backup", "p.jpg"} << true;
        QTest::newRow("after --, a picture") << QStringList{"p.jpg", "--", "--quiet"} << false;
    }
    void quietIsOffUnlessAsked() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, quiet);
        const CommandLine line = ParseCommandLine(arguments);
        // A bare list of pictures, with or without flags, selects the Batch action.
        QCOMPARE(line.What, CommandLine::Action::Batch);
        QCOMPARE(line.Batch.Quiet, quiet);
    }

    void stampRecordFlagsAreOffUnlessAsked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("skipStamped");
        QTest::newRow("neither") << QStringList{"p.jpg"} << false << false;
        QTest::newRow("record") << QStringList{"--stamp-record", "p.jpg"} << true << false;
        QTest::newRow("skip") << QStringList{"p.jpg", "--skip-stamped"} << false << true;
        QTest::newRow("both") << QStringList{"--skip-stamped", "--stamp-record", "p.jpg"} << true
                              << true;
    }
    void stampRecordFlagsAreOffUnlessAsked() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, record);
        QFETCH(bool, skipStamped);
        const CommandLine line = ParseCommandLine(arguments);
        QCOMPARE(line.Batch.StampRecord, record);
        QCOMPARE(line.Batch.SkipStamped, skipStamped);
        // Whatever the order of the flags, none of them is taken as a path, so Paths holds only
        // "p.jpg".
        QCOMPARE(line.Batch.Paths, QStringList{"p.jpg"});
    }
    void stampRecordFlagsTakeNoValue() {
        // A flag written with "=value" is refused outright rather than read as on.
        QVERIFY_THROWS_EXCEPTION(UsageError, ParseCommandLine({"--skip-stamped=1", "p.jpg"}));
    }

    // The rows sit on the limit: 2047 characters is the longest text accepted and 2048 the
    // shortest refused. Empty text is accepted and stored as a set optional holding an empty
    // string.
    void textUpToTheSettingsFileLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("2047") << 2047 << true;
        QTest::newRow("2048") << 2048 << false;
        QTest::newRow("100000") << 100000 << false;
    }
    void textUpToTheSettingsFileLimit() {
        QFETCH(int, length);
        QFETCH(bool, accepted);
        // Builds a text of exactly `length` copies of 't'.
        const QString text(length, QLatin1Char('t'));
        try {
            const CommandLine line = ParseCommandLine({QStringLiteral("--text"), text, "p.jpg"});
            // Reaching this line means the parse succeeded, so the row must be one marked
            // accepted.
            QVERIFY(accepted);
            QCOMPARE(line.Batch.Overrides.Text, std::optional<QString>(text));
        } catch (const UsageError& error) {
            QVERIFY2(!accepted, qPrintable(error.message()));
            // The message reports the length rather than the text, for example "not 2048" for the
            // 2048 row.
            QCOMPARE(error.message(),
                     QStringLiteral("--text needs a text of at most 2047 characters, not %1")
                         .arg(length));
        }
    }

    // Each whole-number option takes exactly its range: the bounds and no
    // further.
    void wholeNumberOptionsTakeTheirRanges_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // Makes one row per table entry whose value kind is WholeNumber and skips every other
        // kind. The row name is built from Name's data() and size(), so it matches the option name
        // exactly.
        for (const StyleOption& option : StyleOptions()) {
            if (option.ValueKind != StyleOption::Value::WholeNumber) continue;
            const OptionRange range = RangeOf(option);
            const QString name = QString::fromLatin1(option.Name.data(), option.Name.size());
            QTest::newRow(qPrintable(name)) << name << range.Minimum << range.Maximum;
        }
    }
    void wholeNumberOptionsTakeTheirRanges() {
        QFETCH(QString, option);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        // Turns a UsageError into false. Any other exception is not caught and fails the test.
        const auto parses = [&](int value) {
            try {
                ParseCommandLine({option, QString::number(value), "p.jpg"});
                return true;
            } catch (const UsageError&) {
                return false;
            }
        };
        QVERIFY(parses(minimum));
        QVERIFY(parses(maximum));
        // Checks both bounds and one step past each. For a range of 0 to 1000, 0 and 1000 must
        // parse while -1 and 1001 must not.
        QVERIFY(!parses(minimum - 1));
        QVERIFY(!parses(maximum + 1));
    }

    void optionsSetTheirValues() {
        // Negative values such as "-45" and "-7,9" must be read as the values of their options,
        // not as options themselves.
        const CommandLine line =
            ParseCommandLine({"--size", "40", "--border", "3", "--angle", "-45", "--offset", "-7,9",
                              "--border-color", "#80102030", "--fill-color", "#405060", "p.jpg"});
        const StyleOverrides& style = line.Batch.Overrides;
        QCOMPARE(style.Size, std::optional<int>(40));
        QCOMPARE(style.Border, std::optional<int>(3));
        QCOMPARE(style.Angle, std::optional<int>(-45));
        QCOMPARE(style.Offset, std::optional<QPoint>(QPoint(-7, 9)));
        QCOMPARE(style.BorderColor, std::optional<ARGB>(0x80102030u));
        // A six-digit colour gains an opaque alpha, so "#405060" becomes 0xFF405060, while the
        // eight-digit "#80102030" keeps its 0x80 alpha.
        QCOMPARE(style.FillColor, std::optional<ARGB>(0xFF405060u));
    }

    // "--rotate-about text" must set RotateAboutText to true, "--tile-stagger off" must set
    // TileStagger to false, and "--tile-gap 0" is accepted at the bottom of its range.
    void effectOptionsSetTheirValues() {
        const CommandLine line = ParseCommandLine(
            {"--relative-size", "12.5", "--rotate-about", "text", "--tile", "--tile-gap", "0",
             "--tile-stagger", "off", "--shadow", "--shadow-offset", "-3,5", "--shadow-blur", "50",
             "--shadow-color", "#40FF0000", "p.jpg"});
        const StyleOverrides& style = line.Batch.Overrides;
        QCOMPARE(style.RelativeSize, std::optional<double>(12.5));
        QCOMPARE(style.RotateAboutText, std::optional<bool>(true));
        QCOMPARE(style.Tile, std::optional<bool>(true));
        QCOMPARE(style.TileGap, std::optional<int>(0));
        QCOMPARE(style.TileStagger, std::optional<bool>(false));
        QCOMPARE(style.Shadow, std::optional<bool>(true));
        QCOMPARE(style.ShadowOffset, std::optional<QPoint>(QPoint(-3, 5)));
        QCOMPARE(style.ShadowBlur, std::optional<int>(50));
        QCOMPARE(style.ShadowColor, std::optional<ARGB>(0x40FF0000u));
    }

    // Not given, an effect keeps the settings file's value; the last of a
    // switch and its "no-" form wins.
    void effectSwitches_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<bool>>("tile");
        QTest::addColumn<std::optional<bool>>("shadow");
        // With neither switch given, both optionals stay empty, so the settings file's values
        // apply.
        QTest::newRow("neither") << QStringList{"p.jpg"} << std::optional<bool>()
                                 << std::optional<bool>();
        QTest::newRow("on") << QStringList{"--tile", "--shadow", "p.jpg"}
                            << std::optional<bool>(true) << std::optional<bool>(true);
        QTest::newRow("off") << QStringList{"--no-tile", "--no-shadow", "p.jpg"}
                             << std::optional<bool>(false) << std::optional<bool>(false);
        QTest::newRow("last wins")
            << QStringList{"--no-tile", "--tile", "--shadow", "--no-shadow", "p.jpg"}
            << std::optional<bool>(true) << std::optional<bool>(false);
    }
    void effectSwitches() {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<bool>, tile);
        QFETCH(std::optional<bool>, shadow);
        const StyleOverrides style = ParseCommandLine(arguments).Batch.Overrides;
        QCOMPARE(style.Tile, tile);
        QCOMPARE(style.Shadow, shadow);
        // A switch sets only its own override and leaves every other effect field unset.
        QVERIFY(!style.RelativeSize && !style.RotateAboutText && !style.TileGap &&
                !style.TileStagger && !style.ShadowOffset && !style.ShadowBlur &&
                !style.ShadowColor);
    }

    void effectValuesOutOfRangeAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("share below 1")
            << QStringList{"--relative-size", "0.5"}
            << "--relative-size needs a number from 1 to 100, not \"0.5\"";
        // The "=" form carries its value too, and the message quotes the value exactly as it was
        // written.
        QTest::newRow("share above 100")
            << QStringList{"--relative-size=100.01"}
            << "--relative-size needs a number from 1 to 100, not \"100.01\"";
        QTest::newRow("share not a number")
            << QStringList{"--relative-size", "nan"}
            << "--relative-size needs a number from 1 to 100, not \"nan\"";
        QTest::newRow("rotate about what") << QStringList{"--rotate-about", "middle"}
                                           << "--rotate-about needs one of text, corner, not "
                                              "\"middle\"";
        QTest::newRow("gap below 0")
            << QStringList{"--tile-gap", "-1"}
            << "--tile-gap needs a whole number from 0 to 1000, not \"-1\"";
        QTest::newRow("gap above 1000")
            << QStringList{"--tile-gap", "1001"}
            << "--tile-gap needs a whole number from 0 to 1000, not \"1001\"";
        QTest::newRow("stagger yes") << QStringList{"--tile-stagger", "yes"}
                                     << "--tile-stagger needs one of on, off, not \"yes\"";
        QTest::newRow("blur 51") << QStringList{"--shadow-blur", "51"}
                                 << "--shadow-blur needs a whole number from 0 to 50, not \"51\"";
        QTest::newRow("offset of one number")
            << QStringList{"--shadow-offset", "4"}
            << "--shadow-offset needs two whole numbers X,Y, not \"4\"";
        QTest::newRow("offset too far")
            << QStringList{"--shadow-offset", "0,10001"}
            << "--shadow-offset needs X and Y from -10000 to 10000, not \"0,10001\"";
        QTest::newRow("colour without #")
            << QStringList{"--shadow-color", "80000000"}
            << "--shadow-color needs a colour written #AARRGGBB (or #RRGGBB, opaque), not "
               "\"80000000\"";
        // A switch given "=on" is refused with a message of its own.
        QTest::newRow("switch with a value") << QStringList{"--tile=on"} << "--tile takes no value";
    }
    void effectValuesOutOfRangeAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        try {
            // Appends "p.jpg" so that only the option under test can cause the refusal. QFAIL ends
            // the row if the parse accepts it.
            ParseCommandLine(arguments << QStringLiteral("p.jpg"));
            QFAIL("accepted");
        } catch (const UsageError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // Each entry is the option together with its placeholder as the help shows it. Switches appear
    // together with their "no-" form.
    void helpListsTheEffectOptions() {
        const QString help = HelpText();
        for (const char* option :
             {"--relative-size PERCENT", "--rotate-about text|corner", "--tile, --no-tile",
              "--tile-gap PERCENT", "--tile-stagger on|off", "--shadow, --no-shadow",
              "--shadow-offset X,Y", "--shadow-blur PIXELS", "--shadow-color #AARRGGBB"}) {
            QVERIFY2(help.contains(QLatin1String(option)), option);
        }
    }

    void expandVariablesIsAFlag_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<bool>("valid");
        QTest::newRow("not given") << QStringList{"p.jpg"} << false << true;
        QTest::newRow("given") << QStringList{"--expand-variables", "p.jpg"} << true << true;
        QTest::newRow("with a value")
            << QStringList{"--expand-variables=1", "p.jpg"} << false << false;
        // After "--" the flag is taken as a picture path, so the parse is valid and
        // ExpandVariables stays false.
        QTest::newRow("after --, a picture")
            << QStringList{"p.jpg", "--", "--expand-variables"} << false << true;
    }
    void expandVariablesIsAFlag() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, expand);
        QFETCH(bool, valid);
        try {
            const CommandLine line = ParseCommandLine(arguments);
            QVERIFY(valid);
            QCOMPARE(line.Batch.Overrides.ExpandVariables, expand);
        } catch (const UsageError& error) {
            QVERIFY2(!valid, qPrintable(error.message()));
            // Uses contains, not an exact match, so only the named part of the message is pinned.
            QVERIFY(error.message().contains(QStringLiteral("--expand-variables takes no value")));
        }
        // Checked in every row, whatever the row's arguments.
        QVERIFY(HelpText().contains(QStringLiteral("--expand-variables")));
    }

    // The help names every style option of the table, with its range.
    void helpListsEveryStyleOption() {
        // StyleOptionHelpLine gives the exact help line of each table entry, range included. Each
        // line must appear word for word, and the failure message names the missing one.
        const QString help = HelpText();
        for (const StyleOption& option : StyleOptions())
            QVERIFY2(help.contains(StyleOptionHelpLine(option)),
                     qPrintable(StyleOptionHelpLine(option)));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestParseCommandLine)
#include "test_parse_command_line.moc"
