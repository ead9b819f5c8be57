#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include "gui/app/spin_edit.h"
#include "main_window_fixture.h"

namespace {

QScrollArea* ScrollAreaOf(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    }
    return nullptr;
}

}  // namespace

// A wheel turned over a page that scrolls moves the page; it changes a spin
// box only once the user has given that box the focus.
class SpinBoxWheelTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;

    // A wheel notch down at the centre of `widget`; true when the widget took
    // it, false when it is left to go on to the parents (the page).
    static bool WheelDownOver(QWidget* widget) {
        const QPointF centre = widget->rect().center();
        QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &wheel);
        return wheel.isAccepted();
    }

  private Q_SLOTS:
    void init() { QVERIFY(f_.Open()); }
    void cleanup() { f_.Close(); }

    void wheelGoesToThePageUntilTheBoxHasFocus() {
        marquetta::TSpinEdit* size = f_.Spin("UDFontSize");
        QVERIFY(ScrollAreaOf(size) != nullptr);
        QCOMPARE(size->focusPolicy(), Qt::StrongFocus);
        f_.Child<QWidget>("BtnApply")->setFocus();
        QTRY_VERIFY(!size->hasFocus());

        const int value = size->Value();
        QVERIFY(!WheelDownOver(size));
        QCOMPARE(size->Value(), value);
        QVERIFY(!size->hasFocus());

        size->setFocus();
        QTRY_VERIFY(size->hasFocus());
        QVERIFY(WheelDownOver(size));
        QCOMPARE(size->Value(), value - size->Increment());
    }
};

QTEST_MAIN(SpinBoxWheelTest)
#include "test_spin_box_wheel.moc"
