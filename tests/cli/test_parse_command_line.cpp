#include <QtTest>

#include "cli/command_line.h"
#include "core/settings/style_options.h"

using namespace marquetta;

// The command line read in process: what each option leaves in the command.
class TestParseCommandLine : public QObject {
    Q_OBJECT
  private Q_SLOTS:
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
        QCOMPARE(line.Batch.Paths, QStringList{"p.jpg"});
    }
    void stampRecordFlagsTakeNoValue() {
        QVERIFY_THROWS_EXCEPTION(UsageError, ParseCommandLine({"--skip-stamped=1", "p.jpg"}));
    }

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
        const QString text(length, QLatin1Char('t'));
        try {
            const CommandLine line = ParseCommandLine({QStringLiteral("--text"), text, "p.jpg"});
            QVERIFY(accepted);
            QCOMPARE(line.Batch.Overrides.Text, std::optional<QString>(text));
        } catch (const UsageError& error) {
            QVERIFY2(!accepted, qPrintable(error.message()));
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
        QVERIFY(!parses(minimum - 1));
        QVERIFY(!parses(maximum + 1));
    }

    void optionsSetTheirValues() {
        const CommandLine line =
            ParseCommandLine({"--size", "40", "--border", "3", "--angle", "-45", "--offset", "-7,9",
                              "--border-color", "#80102030", "--fill-color", "#405060", "p.jpg"});
        const StyleOverrides& style = line.Batch.Overrides;
        QCOMPARE(style.Size, std::optional<int>(40));
        QCOMPARE(style.Border, std::optional<int>(3));
        QCOMPARE(style.Angle, std::optional<int>(-45));
        QCOMPARE(style.Offset, std::optional<QPoint>(QPoint(-7, 9)));
        QCOMPARE(style.BorderColor, std::optional<ARGB>(0x80102030u));
        QCOMPARE(style.FillColor, std::optional<ARGB>(0xFF405060u));
    }

    // The help names every style option of the table, with its range.
    void helpListsEveryStyleOption() {
        const QString help = HelpText();
        for (const StyleOption& option : StyleOptions())
            QVERIFY2(help.contains(StyleOptionHelpLine(option)),
                     qPrintable(StyleOptionHelpLine(option)));
    }
};

QTEST_GUILESS_MAIN(TestParseCommandLine)
#include "test_parse_command_line.moc"
