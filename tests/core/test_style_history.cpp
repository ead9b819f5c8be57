#include <QtTest>

#include "core/settings/style_history.h"
#include "core/settings/style_snapshot.h"

using namespace marquetta;

namespace {

StyleSnapshot Start() {
    StyleSnapshot snapshot;
    for (const StoredControl& control : StoredControls()) {
        ControlValue& value = snapshot.Controls[static_cast<std::size_t>(control.Id)];
        value.Number = control.StartValue;
        value.Text = control.StartString();
    }
    snapshot.Keys.FontName = QStringLiteral("DejaVu Sans");
    return snapshot;
}

StyleSnapshot With(StyleSnapshot snapshot, Stored id, int number) {
    snapshot.Controls[static_cast<std::size_t>(id)].Number = number;
    return snapshot;
}

int Number(const StyleSnapshot& snapshot, Stored id) {
    return snapshot.Controls[static_cast<std::size_t>(id)].Number;
}

// Stands in for the window: applying a snapshot sets it, and it answers with
// what it holds then.
struct FakeWindow {
    StyleSnapshot shown = Start();
    int applied = 0;
    StyleHistory history{shown, [this](const StyleSnapshot& snapshot) {
                             ++applied;
                             shown = snapshot;
                             return shown;
                         }};
    void Edit(const StyleSnapshot& snapshot) {
        shown = snapshot;
        history.Record(shown);
    }
};

}  // namespace

// What a style step is made of, and how steps undo, redo and merge.
class TestStyleHistory : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void changedPartsNameWhatDiffers_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << 0 << QStringList();
        QTest::newRow("one spin edit") << 1 << QStringList{"UDBorderRed"};
        QTest::newRow("the text") << 2 << QStringList{"EdtString"};
        QTest::newRow("fit to window is the view's") << 3 << QStringList();
        QTest::newRow("font and cell") << 4 << QStringList{"FontName", "Cell"};
        QTest::newRow("quality, smoothing, texture")
            << 5 << QStringList{"RenderQuality", "RenderSmoothing", "TextureFile"};
        QTest::newRow("a layout field") << 6 << QStringList{"Shadow"};
        QTest::newRow("a switched field's kept value") << 7 << QStringList{"RelativeSizePercent"};
        QTest::newRow("several in the file's order")
            << 8 << QStringList{"UDBorderAlpha", "UDInnerBlue", "TextureFile", "MultiLineText"};
    }
    void changedPartsNameWhatDiffers() {
        QFETCH(int, change);
        QFETCH(QStringList, expected);
        const StyleSnapshot before = Start();
        StyleSnapshot after = before;
        const auto control = [&](Stored id) -> ControlValue& {
            return after.Controls[static_cast<std::size_t>(id)];
        };
        switch (change) {
            case 1:
                control(Stored::UDBorderRed).Number = 7;
                break;
            case 2:
                control(Stored::EdtString).Text = QStringLiteral("(c) me");
                break;
            case 3:
                control(Stored::CheckBox1).Number = 1;
                break;
            case 4:
                after.Keys.FontName = QStringLiteral("Liberation Serif");
                after.Keys.Cell = {2, 0};
                break;
            case 5:
                after.Keys.RenderQuality = CompositingQualityHighSpeed;
                after.Keys.RenderSmoothing = SmoothingModeNone;
                after.Keys.TextureFileName = QStringLiteral("/p/t.jpg");
                break;
            case 6:
                after.Effects.Effects.Shadow = true;
                break;
            case 7:
                after.Effects.RelativeSizeValue = 33.0;
                break;
            case 8:
                after.Effects.Effects.MultiLineText = QStringLiteral("a\nb");
                after.Keys.TextureFileName = QStringLiteral("/p/t.jpg");
                control(Stored::UDInnerBlue).Number = 1;
                control(Stored::UDBorderAlpha).Number = 1;
                break;
        }
        QCOMPARE(ChangedParts(before, after), expected);
        QCOMPARE(ChangedParts(after, before), expected);
    }

    // Steps of one control are one step; the next control starts another.
    void undoAndRedoGoStepByStep() {
        FakeWindow window;
        const StyleSnapshot start = window.shown;
        window.Edit(With(start, Stored::UDBorderRed, 1));
        window.Edit(With(window.shown, Stored::UDBorderRed, 2));
        window.Edit(With(window.shown, Stored::UDBorderRed, 3));
        const StyleSnapshot red = window.shown;
        window.Edit(With(red, Stored::UDInnerGreen, 9));
        const StyleSnapshot green = window.shown;
        QCOMPARE(window.history.Stack().count(), 2);
        QCOMPARE(window.applied, 0);

        window.history.Undo();
        QVERIFY(ChangedParts(window.shown, red).isEmpty());
        window.history.Undo();
        QVERIFY(ChangedParts(window.shown, start).isEmpty());
        QVERIFY(!window.history.Stack().canUndo());
        window.history.Redo();
        QCOMPARE(Number(window.shown, Stored::UDBorderRed), 3);
        QCOMPARE(Number(window.shown, Stored::UDInnerGreen), Number(start, Stored::UDInnerGreen));
        window.history.Redo();
        QVERIFY(ChangedParts(window.shown, green).isEmpty());
        QVERIFY(!window.history.Stack().canRedo());

        // A change after an undo drops what could be redone, and does not
        // merge with the undone step.
        window.history.Undo();
        window.Edit(With(window.shown, Stored::UDInnerGreen, 4));
        QVERIFY(!window.history.Stack().canRedo());
        QCOMPARE(window.history.Stack().count(), 2);
        window.history.Undo();
        QVERIFY(ChangedParts(window.shown, red).isEmpty());
    }

    // Steps of several parts at once (a loaded style, a colour from the
    // dialog) never merge, not even with the same parts again.
    void stepsOfSeveralPartsStayApart() {
        FakeWindow window;
        StyleSnapshot colour = With(window.shown, Stored::UDBorderRed, 1);
        colour = With(colour, Stored::UDBorderGreen, 1);
        window.Edit(colour);
        window.Edit(With(With(colour, Stored::UDBorderRed, 2), Stored::UDBorderGreen, 2));
        QCOMPARE(window.history.Stack().count(), 2);
    }

    // Typing a value and then the old one again leaves nothing to undo.
    void aStepBackToTheStartIsDropped() {
        FakeWindow window;
        const StyleSnapshot start = window.shown;
        window.Edit(With(start, Stored::UDFontSize, 12));
        window.Edit(With(window.shown, Stored::UDFontSize, Number(start, Stored::UDFontSize)));
        QVERIFY(!window.history.Stack().canUndo());
        QCOMPARE(window.history.Stack().count(), 0);
    }

    // Recording the same style again, or a change nobody made, is no step.
    void rebaseAndRepeatsMakeNoStep() {
        FakeWindow window;
        window.history.Record(window.shown);
        QCOMPARE(window.history.Stack().count(), 0);
        StyleSnapshot randomCell = window.shown;
        randomCell.Keys.Cell = {0, 2};
        window.shown = randomCell;
        window.history.Rebase(randomCell);
        QCOMPARE(window.history.Stack().count(), 0);
        window.Edit(With(randomCell, Stored::SpinEdit6, 45));
        window.history.Undo();
        QVERIFY(ChangedParts(window.shown, randomCell).isEmpty());
    }

    // The window may not take a snapshot as it is (a texture file that is
    // gone comes back off): what it holds is the base of the next step, and
    // recording it makes no step that would drop the redo.
    void theWindowsAnswerIsTheNewBase() {
        StyleSnapshot start = Start();
        start.Keys.TextureFileName = QStringLiteral("/gone/t.jpg");
        StyleSnapshot shown = start;
        StyleHistory history(start, [&](const StyleSnapshot& snapshot) {
            shown = snapshot;
            shown.Keys.TextureFileName.clear();
            return shown;
        });
        shown = With(start, Stored::SpinEdit6, 90);
        history.Record(shown);
        history.Undo();
        QVERIFY(shown.Keys.TextureFileName.isEmpty());
        history.Record(shown);
        QVERIFY(history.Stack().canRedo());
    }
};

QTEST_MAIN(TestStyleHistory)
#include "test_style_history.moc"
