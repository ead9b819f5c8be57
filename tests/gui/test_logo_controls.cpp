#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "gui/app/layout_effects_page.h"
#include "main_window_fixture.h"

using namespace marquetta;

// The logo on the "Layout and effects" page: "Choose ..." asks through the
// dialogs for the file and the view draws it at once; a file that cannot be
// drawn is told in a message and under the file's field; the logo's other
// controls count only while a logo is named.
namespace {

qsizetype RedPixels(const QImage& picture) {
    const QImage x = picture.convertToFormat(QImage::Format_RGB32);
    qsizetype red = 0;
    for (int y = 0; y < x.height(); ++y)
        for (int col = 0; col < x.width(); ++col) red += x.pixel(col, y) == qRgb(255, 0, 0);
    return red;
}

}  // namespace

class TestLogoControls : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void chosenLogoIsDrawn() {
        MainWindowFixture f;
        QVERIFY(f.Open());
        QImage logo(40, 20, QImage::Format_ARGB32);
        logo.fill(qRgb(255, 0, 0));
        const QString path = f.sandbox.path("logo.png");
        QVERIFY(logo.save(path, "PNG"));
        QCOMPARE(RedPixels(f.window->ViewPicture()), qsizetype{0});
        // Small enough that the whole mark is on the blank canvas.
        f.Spin("UDFontSize")->SetValue(20);
        QVERIFY(!f.Spin("LogoSize")->isEnabled());

        f.dialogs->openAnswers.enqueue({path});
        f.Child<QPushButton>("ChooseLogo")->click();
        QCOMPARE(f.dialogs->openRequests.size(), 1);
        QCOMPARE(f.Child<QLineEdit>("LogoFile")->text(), path);
        QVERIFY(f.Spin("LogoSize")->isEnabled());
        QVERIFY(f.dialogs->messages.isEmpty());
        QVERIFY(f.Child<QLabel>("LogoProblem")->isHidden());
        // 100 % of the font size high: as many pixels as the font size.
        QCOMPARE(RedPixels(f.window->ViewPicture()), qsizetype{20 * 40});

        // A cancelled dialog keeps the logo.
        f.dialogs->openAnswers.enqueue({});
        f.Child<QPushButton>("ChooseLogo")->click();
        QCOMPARE(f.Child<QLineEdit>("LogoFile")->text(), path);
        QCOMPARE(f.dialogs->unexpected, 0);
    }

    void logoThatCannotBeDrawnIsTold() {
        MainWindowFixture f;
        QVERIFY(f.Open());
        const QString path = f.sandbox.write("notes.png", "no picture");
        f.dialogs->openAnswers.enqueue({path});
        f.Child<QPushButton>("ChooseLogo")->click();
        QCOMPARE(f.dialogs->messages.size(), 1);
        QCOMPARE(f.dialogs->messages.first().kind, MessageKind::Error);
        QVERIFY2(f.dialogs->messages.first().text.contains(path),
                 qPrintable(f.dialogs->messages.first().text));
        auto* problem = f.Child<QLabel>("LogoProblem");
        QVERIFY(!problem->isHidden());
        QVERIFY(problem->text().contains(path));
        // Emptied, the field names no logo and the note goes.
        f.Child<QLineEdit>("LogoFile")->clear();
        QVERIFY(problem->isHidden());
        QVERIFY(!f.Spin("LogoSize")->isEnabled());
    }
};

QTEST_MAIN(TestLogoControls)
#include "test_logo_controls.moc"
