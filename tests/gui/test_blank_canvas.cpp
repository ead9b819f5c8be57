#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/image/picture_writers.h"
#include "main_window_fixture.h"

// The blank canvas the window opens with fills the view without scroll
// bars, also once the platform has made the view a pixel smaller than the
// canvas (xcb rounds the window's size so at a scale factor of 1.5; this test
// also runs at that factor). A picture or a zoom has them where needed.
class BlankCanvasTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;

    QScrollArea* Box() const { return f_.Child<QScrollArea>("ScrollBox1"); }
    bool ScrollBarsShown() const {
        return Box()->horizontalScrollBar()->isVisible() || Box()->verticalScrollBar()->isVisible();
    }
    QRgb Background() const {
        return qRgb(f_.Spin("SpinEdit2")->Value(), f_.Spin("SpinEdit3")->Value(),
                    f_.Spin("SpinEdit4")->Value());
    }

  private Q_SLOTS:
    void init() { QVERIFY(f_.Open()); }
    void cleanup() { f_.Close(); }

    void aViewAPixelSmallerShowsTheWholeText_data() {
        QTest::addColumn<QSize>("shrink");
        QTest::newRow("as made") << QSize(0, 0);
        QTest::newRow("a pixel narrower") << QSize(1, 0);
        QTest::newRow("a pixel lower") << QSize(0, 1);
        QTest::newRow("both") << QSize(1, 1);
    }
    void aViewAPixelSmallerShowsTheWholeText() {
        QFETCH(QSize, shrink);
        const QSize canvas = f_.window->ViewPicture().size();
        QCOMPARE(canvas, Box()->maximumViewportSize());
        // As the platform's rounding does it, whatever the window's minimum.
        Box()->setMaximumSize(Box()->size() - shrink);
        QTRY_COMPARE(Box()->maximumViewportSize(), canvas - shrink);
        QCoreApplication::processEvents();
        QVERIFY(!ScrollBarsShown());
        const QRect ink = InkBounds(f_.window->ViewPicture(), Background());
        QVERIFY(!ink.isEmpty());
        QVERIFY(Box()->viewport()->rect().contains(ink));
    }

    void aZoomOrAPictureHasScrollBarsWhereNeeded_data() {
        QTest::addColumn<bool>("picture");
        QTest::newRow("the blank canvas zoomed in") << false;
        QTest::newRow("a large picture at 100 %") << true;
    }
    void aZoomOrAPictureHasScrollBarsWhereNeeded() {
        QFETCH(bool, picture);
        if (picture) {
            const QString file = f_.sandbox.path(QStringLiteral("large.jpg"));
            QImage large(2400, 1800, QImage::Format_RGB32);
            large.fill(Qt::darkCyan);
            QVERIFY(!marquetta::WriteJpegFile(large, file));
            f_.window->OpenWorkingPicture(file);
            f_.Child<QToolButton>("BtnZoomOriginal")->click();
        } else {
            f_.Child<QToolButton>("BtnZoomIn")->click();
        }
        QTRY_VERIFY(ScrollBarsShown());
        // Back to a blank canvas at 100 %: none again.
        f_.Child<QToolButton>("SpeedButton5")->click();
        QTRY_VERIFY(!ScrollBarsShown());
    }
};

QTEST_MAIN(BlankCanvasTest)
#include "test_blank_canvas.moc"
