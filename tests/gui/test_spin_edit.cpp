/*
 * Checks TSpinEdit on a small form that also holds a line edit, so the spin box can lose the focus
 * the way it does in the window. Each test function and each data row gets a fresh form from init,
 * and cleanup destroys it. Type gives the box the focus and selects its text, so the keys replace
 * the text instead of adding to it. The tests check four things: how SetValue forces the range,
 * how typed text reads as a value, how leaving the box forces the range, and how arrow keys step,
 * each time counting the Changed signals.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

#include "gui/app/spin_edit.h"
#include "testutils.h"

using marquetta::TSpinEdit;

// The spin edit on a small focusable form, so that typing and losing the
// focus happen as they do in the window.
class SpinEditTest : public QObject {
    Q_OBJECT

  private:
    // Owns the form and, through its layout, both widgets; spin_ and other_ point into it and
    // become invalid once cleanup resets it.
    std::unique_ptr<QWidget> form_;
    TSpinEdit* spin_ = nullptr;
    QLineEdit* other_ = nullptr;

    // Selecting all before typing makes the keys replace the current text, so the resulting text
    // is exactly what was typed.
    void Type(const QString& text) {
        spin_->setFocus();
        QVERIFY(spin_->hasFocus());
        spin_->selectAll();
        QTest::keyClicks(spin_, text);
    }

  private Q_SLOTS:
    // The form must be the active window before setFocus can give a child the focus, which Type
    // and the arrow tests depend on.
    void init() {
        form_ = std::make_unique<QWidget>();
        spin_ = new TSpinEdit;
        other_ = new QLineEdit;
        auto* layout = new QVBoxLayout(form_.get());
        layout->addWidget(spin_);
        layout->addWidget(other_);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() { form_.reset(); }

    // The rows trace the clamping. In "above the maximum", the range is 0..255, the value goes
    // from 10 to 300, is forced to 255 and Changed fires once. In "above, already at the maximum",
    // 300 is forced to 255, which equals the current value, so nothing fires. A range of 0..0 sets
    // no limit, so 100000 and -361 are kept.
    void setValueForcesRangeAndReportsRealChanges_data() {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("changes");
        QTest::newRow("inside") << 0 << 255 << 10 << 20 << 20 << 1;
        QTest::newRow("same value") << 0 << 255 << 10 << 10 << 10 << 0;
        QTest::newRow("above the maximum") << 0 << 255 << 10 << 300 << 255 << 1;
        QTest::newRow("above, already at the maximum") << 0 << 255 << 255 << 300 << 255 << 0;
        QTest::newRow("below the minimum") << 6 << 1024 << 68 << 5 << 6 << 1;
        QTest::newRow("no limit, large") << 0 << 0 << 0 << 100000 << 100000 << 1;
        QTest::newRow("no limit, negative") << 0 << 0 << 0 << -361 << -361 << 1;
    }
    void setValueForcesRangeAndReportsRealChanges() {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, start);
        QFETCH(int, set);
        QFETCH(int, expected);
        QFETCH(int, changes);
        spin_->SetRange(minimum, maximum);
        spin_->SetValue(start);
        // The spy is made after the start value is set, so it counts only what the second SetValue
        // reports.
        QSignalSpy changed(spin_, &TSpinEdit::Changed);
        spin_->SetValue(set);
        QCOMPARE(spin_->Value(), expected);
        QCOMPARE(spin_->Text(), QString::number(expected));
        QCOMPARE(changed.count(), changes);
    }

    // Typed text stays as typed, even outside the range, and Value reads it without clamping:
    // "300" gives 300. Text that is not an integer, such as "-", "1-2" or a number too large for
    // an int, reads as the minimum 6. Letters are refused as they are typed, so "1a2b" leaves
    // "12".
    void typedTextReadsAsIntegerOrMinimum_data() {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("beyond the range") << 0 << "300"
                                          << "300" << 300;
        QTest::newRow("negative in a positive range") << 0 << "-7"
                                                      << "-7" << -7;
        QTest::newRow("a lone sign") << 6 << "-"
                                     << "-" << 6;
        QTest::newRow("signs in the middle") << 6 << "1-2"
                                             << "1-2" << 6;
        QTest::newRow("letters are not typed") << 6 << "1a2b"
                                               << "12" << 12;
        QTest::newRow("too large for an integer") << 6 << "99999999999"
                                                  << "99999999999" << 6;
    }
    void typedTextReadsAsIntegerOrMinimum() {
        QFETCH(int, minimum);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, value);
        spin_->SetRange(minimum, 255);
        // Starting at the minimum means a fallback to the minimum is no change of value.
        spin_->SetValue(minimum);
        Type(typed);
        QCOMPARE(spin_->Text(), text);
        QCOMPARE(spin_->Value(), value);
    }

    // Each keystroke that changes the text counts: three for "123" and a fourth for Backspace,
    // which leaves 12.
    void everyTextEditReportsAChange() {
        spin_->SetRange(0, 255);
        spin_->SetValue(0);
        QSignalSpy changed(spin_, &TSpinEdit::Changed);
        Type(QStringLiteral("123"));
        QCOMPARE(changed.count(), 3);
        QTest::keyClick(spin_, Qt::Key_Backspace);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(spin_->Value(), 12);
        // Return confirms nothing new: no change is reported.
        QTest::keyClick(spin_, Qt::Key_Return);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(spin_->Text(), QStringLiteral("12"));
    }

    // The box leaves "300" as 255 and "-4" as 0, each with one change, and leaves "42" alone. "-"
    // reads as the minimum 0, which is already in range, so the text stays and nothing is
    // reported.
    void losingTheFocusForcesTheRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("changesOnLeaving");
        QTest::newRow("above") << "300"
                               << "255" << 1;
        QTest::newRow("below") << "-4"
                               << "0" << 1;
        QTest::newRow("inside") << "42"
                                << "42" << 0;
        // Not an integer reads as the minimum, which is in range: left as typed.
        QTest::newRow("not an integer") << "-"
                                        << "-" << 0;
    }
    void losingTheFocusForcesTheRange() {
        QFETCH(QString, typed);
        QFETCH(QString, textAfter);
        QFETCH(int, changesOnLeaving);
        spin_->SetRange(0, 255);
        spin_->SetValue(10);
        Type(typed);
        // Made after typing, so only changes caused by leaving are counted.
        QSignalSpy changed(spin_, &TSpinEdit::Changed);
        other_->setFocus();
        // The focus moves through events, so the check waits until the box has really lost it.
        QTRY_VERIFY(!spin_->hasFocus());
        QCOMPARE(spin_->Text(), textAfter);
        QCOMPARE(changed.count(), changesOnLeaving);
    }

    // With the range 0..0 nothing is forced on leaving, so -5000 survives.
    void noLimitKeepsAnyTypedValueOnLeaving() {
        spin_->SetRange(0, 0);
        Type(QStringLiteral("-5000"));
        other_->setFocus();
        QTRY_VERIFY(!spin_->hasFocus());
        QCOMPARE(spin_->Value(), -5000);
    }

    // A step clamps to the range: 250 + 20 gives 255 with one change, and a step up from 255 or
    // down from the minimum 6 changes nothing. With no limit, 0 - 5 gives -5.
    void arrowStepsByTheIncrement_data() {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("increment");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("changes");
        QTest::newRow("up by 20") << 0 << 255 << 20 << 200 << int(Qt::Key_Up) << 220 << 1;
        QTest::newRow("up stops at the maximum")
            << 0 << 255 << 20 << 250 << int(Qt::Key_Up) << 255 << 1;
        QTest::newRow("at the maximum nothing changes")
            << 0 << 255 << 20 << 255 << int(Qt::Key_Up) << 255 << 0;
        QTest::newRow("down by 5, no limit") << 0 << 0 << 5 << 0 << int(Qt::Key_Down) << -5 << 1;
        QTest::newRow("down stops at the minimum")
            << 6 << 1024 << 1 << 6 << int(Qt::Key_Down) << 6 << 0;
    }
    void arrowStepsByTheIncrement() {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, increment);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        QFETCH(int, changes);
        spin_->SetRange(minimum, maximum);
        spin_->SetIncrement(increment);
        spin_->SetValue(start);
        spin_->setFocus();
        QVERIFY(spin_->hasFocus());
        QSignalSpy changed(spin_, &TSpinEdit::Changed);
        // The key is stored as an int in the data table and cast back to Qt::Key here.
        QTest::keyClick(spin_, static_cast<Qt::Key>(key));
        QCOMPARE(spin_->Value(), expected);
        QCOMPARE(changed.count(), changes);
    }

    // The step starts from the typed 300 and is forced to 255 instead of becoming 320, and it is
    // reported once.
    void arrowStepFromTypedTextBeyondTheRangeForcesIt() {
        spin_->SetRange(0, 255);
        Type(QStringLiteral("300"));
        QSignalSpy changed(spin_, &TSpinEdit::Changed);
        spin_->stepBy(1);
        QCOMPARE(spin_->Value(), 255);
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_MAIN(SpinEditTest)
#include "test_spin_edit.moc"
