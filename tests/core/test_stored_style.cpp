/*
 * Checks the stored-control table shared by the window's settings and the command-line style
 * options, and StyleFromSettings, which turns settings-file content into a BatchStyle of style and
 * render settings. The table fixes each control's kind, range, step, start value and key order.
 * The style options take their ranges from their first control, except the angle. The file tests
 * trace how out-of-range, malformed and hexadecimal values are read.
 */
#include <QtTest>

#include "core/settings/ini_file.h"
#include "core/settings/stored_controls.h"
#include "core/settings/stored_style.h"
#include "core/settings/style_options.h"
#include "designed_style.h"

using namespace marquetta;

// The one table of the stored style, and the style a settings file gives.
class TestStoredStyle : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The designed controls: range, step and start value of each spin edit.
    void tableHoldsTheDesignedControls_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("increment");
        QTest::addColumn<int>("start");
        // Each row is named by its key, so a failure shows which control differs.
        const auto row = [](const char* key, int minimum, int maximum, int increment, int start) {
            QTest::newRow(key) << key << minimum << maximum << increment << start;
        };
        row("UDBorderAlpha", 0, 255, 20, 255);
        row("UDBorderRed", 0, 255, 1, 50);
        row("UDBorderGreen", 0, 255, 1, 51);
        row("UDBorderBlue", 0, 255, 1, 142);
        row("UDInnerAlpha", 0, 255, 20, 255);
        row("UDInnerRed", 0, 255, 1, 170);
        row("UDInnerGreen", 0, 255, 1, 196);
        row("UDInnerBlue", 0, 255, 1, 227);
        row("UDFontSize", 6, 1024, 1, 68);
        row("UDBorderSize", 0, 50, 1, 2);
        // SpinEdit6, SpinEdit1 and SpinEdit5 have a 0..0 range in the table. The values they feed,
        // the angle and the two offsets, are not limited to it, as the file tests below show.
        row("SpinEdit6", 0, 0, 5, 0);
        row("SpinEdit2", 0, 255, 1, 255);
        row("SpinEdit3", 0, 255, 1, 255);
        row("SpinEdit4", 0, 255, 1, 255);
        row("SpinEdit1", 0, 0, 1, 0);
        row("SpinEdit5", 0, 0, 1, 0);
    }
    void tableHoldsTheDesignedControls() {
        QFETCH(QString, key);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, increment);
        QFETCH(int, start);
        const StoredControl* found = nullptr;
        // Scans the whole table and keeps the last match. QVERIFY fails when no control has the
        // key.
        for (const StoredControl& control : StoredControls())
            if (control.KeyName() == key) found = &control;
        QVERIFY(found);
        QCOMPARE(found->ControlKind, StoredControl::Kind::SpinEdit);
        QCOMPARE(found->Minimum, minimum);
        QCOMPARE(found->Maximum, maximum);
        QCOMPARE(found->Increment, increment);
        QCOMPARE(found->StartValue, start);
    }

    void tableKeepsTheComponentOrder() {
        QStringList keys;
        for (const StoredControl& control : StoredControls()) keys << control.KeyName();
        // Twenty keys in the table's order: the eight colour components, then the text, size,
        // outline, angle, background and the check and spin edits.
        QCOMPARE(keys, (QStringList{"UDBorderAlpha", "UDBorderRed", "UDBorderGreen", "UDBorderBlue",
                                    "UDInnerAlpha",  "UDInnerRed",  "UDInnerGreen",  "UDInnerBlue",
                                    "EdtString",     "UDFontSize",  "UDBorderSize",  "SpinEdit6",
                                    "SpinEdit2",     "SpinEdit3",   "SpinEdit4",     "CheckBox1",
                                    "SpinEdit1",     "SpinEdit5",   "CheckBox2",     "CheckBox3"}));
        for (const Stored id : {Stored::CheckBox1, Stored::CheckBox2, Stored::CheckBox3}) {
            QCOMPARE(StoredControlOf(id).ControlKind, StoredControl::Kind::CheckBox);
            QCOMPARE(StoredControlOf(id).StartValue, 0);
        }
        QCOMPARE(StoredControlOf(Stored::EdtString).ControlKind, StoredControl::Kind::EditField);
        QCOMPARE(StoredControlOf(Stored::EdtString).StartString(),
                 QStringLiteral("www.example.com"));
    }

    // Every option but the angle accepts its control's range; the angle stops
    // at a full turn, where the window's field turns back to 0.
    void optionRanges() {
        for (const StyleOption& option : StyleOptions()) {
            // Only whole-number options have a range to compare.
            if (option.ValueKind != StyleOption::Value::WholeNumber) continue;
            // Each option's range is taken from the first of its controls.
            const StoredControl& control = StoredControlOf(option.Controls.front());
            const OptionRange range = RangeOf(option);
            if (option.Id == StyleOptionId::Angle) {
                QCOMPARE(range.Minimum, -360);
                QCOMPARE(range.Maximum, 360);
            } else {
                QCOMPARE(range.Minimum, control.Minimum);
                QCOMPARE(range.Maximum, control.Maximum);
            }
        }
        // The help lines are pinned exactly, including the padding that aligns the descriptions.
        QCOMPARE(StyleOptionHelpLine(StyleOptionOf(StyleOptionId::Size)),
                 QStringLiteral("  --size PIXELS          font size, 6 to 1024\n"));
        QCOMPARE(StyleOptionHelpLine(StyleOptionOf(StyleOptionId::Offset)),
                 QStringLiteral("  --offset X,Y           moves the text by X and Y pixels\n"));
        QCOMPARE(StyleOptionHelpLine(StyleOptionOf(StyleOptionId::FillColor)),
                 QStringLiteral("  --fill-color #AARRGGBB  fill colour with opacity\n"));
    }

    // Without a file the style is the window's designed start style.
    void noFileGivesTheDesignedStyle() {
        // Empty content stands for having no file.
        const BatchStyle batch = StyleFromSettings(IniContent());
        WatermarkStyle expected = testutils::designedStyle(QStringLiteral("www.example.com"));
        // Without a file the font name stays empty, unlike the designed style.
        expected.FontName.clear();
        const WatermarkStyle& style = batch.Style;
        QCOMPARE(style.WatermarkText, expected.WatermarkText);
        QCOMPARE(style.FontName, expected.FontName);
        QCOMPARE(style.FontSize, expected.FontSize);
        QCOMPARE(style.BorderSize, expected.BorderSize);
        QCOMPARE(style.BorderColor, expected.BorderColor);
        QCOMPARE(style.InnerColor, expected.InnerColor);
        QCOMPARE(style.BackgroundColor, expected.BackgroundColor);
        QCOMPARE(style.RenderQuality, CompositingQualityHighQuality);
        QCOMPARE(style.RenderSmoothing, SmoothingModeAntiAlias);
        QCOMPARE(batch.Settings.OffsetX, 0);
        QCOMPARE(batch.Settings.OffsetY, 0);
        QCOMPARE(batch.Settings.Angle, 0);
        QVERIFY(!batch.Settings.MousePlacement);
    }

    void fileValuesAreReadAsTheWindowReadsThem() {
        // Values and their expected results: 5000 becomes 1024, 0x80 becomes 128, -4 becomes 0,
        // and SpinEdit6=-361 gives angle 0.
        const BatchStyle batch = StyleFromSettings(IniContent(
            "[Options]\nEdtString=\" Hi \"\nUDFontSize=5000\nUDBorderSize=x\nUDBorderAlpha=0x80\n"
            "UDInnerBlue=-4\nSpinEdit2=1\nSpinEdit1=-30\nSpinEdit5=100000\nSpinEdit6=-361\n"
            "CheckBox1=1\nCheckBox2=yes\n"));
        const WatermarkStyle& style = batch.Style;
        // The quotes are removed but the spaces inside them are kept.
        QCOMPARE(style.WatermarkText, QStringLiteral(" Hi "));
        // Clamped to the font size's maximum of 1024.
        QCOMPARE(style.FontSize, 1024.0f);
        QCOMPARE(style.BorderSize, 5.0f);
        // The hexadecimal 0x80 is read as 128. The other outline components keep their start
        // values.
        QCOMPARE(style.BorderColor, MakeArgb(128, 50, 51, 142));
        QCOMPARE(style.InnerColor, MakeArgb(255, 170, 196, 0));
        // SpinEdit2=1 sets only the background's red. The other two background controls start at
        // 255.
        QCOMPARE(style.BackgroundColor, MakeArgb(255, 1, 255, 255));
        // The offsets are kept beyond their controls' 0..0 range.
        QCOMPARE(batch.Settings.OffsetX, -30);
        QCOMPARE(batch.Settings.OffsetY, 100000);
        // -361 lies past a full turn, so the angle falls back to 0.
        QCOMPARE(batch.Settings.Angle, 0);
        // CheckBox2 holds no integer: it takes the value read for CheckBox1.
        QVERIFY(batch.Settings.MousePlacement);
    }

    void angleWithinAFullTurnIsKept() {
        // Both ends of the full-turn range, and a value inside it, are kept as read.
        for (const int angle : {-360, -5, 360}) {
            const BatchStyle batch = StyleFromSettings(
                IniContent("[Options]\nSpinEdit6=" + QByteArray::number(angle) + "\n"));
            QCOMPARE(batch.Settings.Angle, angle);
        }
    }
};

QTEST_GUILESS_MAIN(TestStoredStyle)
#include "test_stored_style.moc"
