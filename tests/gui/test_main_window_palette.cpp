#include "core/watermark/hue_strip.h"
#include "gui/app/image_view.h"
#include "main_window_fixture.h"

using marquetta::TImage;

// The three hue strips and the colour a click on them picks.
class MainWindowPaletteTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;

  private Q_SLOTS:
    void init() { QVERIFY(f_.Open()); }
    void cleanup() { f_.Close(); }

    void stripsShowOneHueStripOfTheirSize() {
        const QImage& strip = f_.Child<TImage>("Image2")->Picture();
        QCOMPARE(strip.size(), f_.Child<TImage>("Image2")->size());
        QImage expected(strip.size(), QImage::Format_RGB32);
        marquetta::DrawHueStrip(expected);
        QCOMPARE(strip, expected);
        QCOMPARE(f_.Child<TImage>("Image3")->Picture(), expected);
        QCOMPARE(f_.Child<TImage>("Image4")->Picture(), expected);
    }

    void clickPicksTheColourUnderThePointer_data() {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QStringList>("spins");
        QTest::addColumn<QString>("alpha");
        QTest::addColumn<int>("leftEndRenders");
        QTest::newRow("border") << "Image2"
                                << QStringList{"UDBorderRed", "UDBorderGreen", "UDBorderBlue"}
                                << "UDBorderAlpha" << 3;
        QTest::newRow("inner") << "Image3"
                               << QStringList{"UDInnerRed", "UDInnerGreen", "UDInnerBlue"}
                               << "UDInnerAlpha" << 3;
        // The background starts white: its red is already 255.
        QTest::newRow("background")
            << "Image4" << QStringList{"SpinEdit2", "SpinEdit3", "SpinEdit4"} << QString() << 2;
    }
    void clickPicksTheColourUnderThePointer() {
        QFETCH(QString, strip);
        QFETCH(QStringList, spins);
        QFETCH(QString, alpha);
        QFETCH(int, leftEndRenders);
        TImage* image = f_.Child<TImage>(qPrintable(strip));
        if (!alpha.isEmpty()) f_.Spin(qPrintable(alpha))->SetValue(77);
        const auto renders = f_.RenderSpy();

        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(0, image->height() / 2));
        QCOMPARE(renders->count(), leftEndRenders);
        QCOMPARE(f_.Spin(qPrintable(spins[0]))->Value(), 255);
        QCOMPARE(f_.Spin(qPrintable(spins[1]))->Value(), 0);
        QCOMPARE(f_.Spin(qPrintable(spins[2]))->Value(), 0);
        if (!alpha.isEmpty()) QCOMPARE(f_.Spin(qPrintable(alpha))->Value(), 77);

        // The same colour again renders nothing.
        QTest::mouseClick(image, Qt::RightButton, {}, QPoint(0, 1));
        QCOMPARE(renders->count(), leftEndRenders);

        const QPoint middle(image->width() * 2 / 3, image->height() - 1);
        const QRgb colour = image->Picture().pixel(middle);
        QTest::mouseClick(image, Qt::LeftButton, {}, middle);
        QCOMPARE(f_.Spin(qPrintable(spins[0]))->Value(), qRed(colour));
        QCOMPARE(f_.Spin(qPrintable(spins[1]))->Value(), qGreen(colour));
        QCOMPARE(f_.Spin(qPrintable(spins[2]))->Value(), qBlue(colour));
    }
};

QTEST_MAIN(MainWindowPaletteTest)
#include "test_main_window_palette.moc"
