/*
 * Tests the palette controls of the main window: three hue strips, the spin edits that hold each
 * colour group, and the colour buttons that open a dialog. Each test opens a fresh window through
 * the fixture and closes it afterwards. The fixture's render spy counts renders after an action,
 * and its scripted dialogs record each colour request and hand back queued answers. Expectations
 * come from the core hue strip drawing and from the pixels the window itself shows, not from fixed
 * colour values.
 */
#include <QPainter>
#include <QToolButton>

#include "core/watermark/hue_strip.h"
#include "gui/app/image_view.h"
#include "main_window_fixture.h"

using marquetta::TImage;

// The three hue strips and the colour a click on them picks.
class MainWindowPaletteTest : public QObject {
    Q_OBJECT

  private:
    // Holds the window and the scripted dialogs. init opens them and cleanup closes them around
    // every test.
    MainWindowFixture f_;

  private Q_SLOTS:
    void init() { QVERIFY(f_.Open()); }
    void cleanup() { f_.Close(); }

    void stripsShowOneHueStripOfTheirSize() {
        const QImage& strip = f_.Child<TImage>("Image2")->Picture();
        QCOMPARE(strip.size(), f_.Child<TImage>("Image2")->size());
        QImage expected(strip.size(), QImage::Format_RGB32);
        // The reference is drawn at the widget's own size, so a strip scaled from another size
        // would fail the comparison.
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
        // The last column counts the renders from the first click: one for each red, green or blue
        // value that the click changes.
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
        // Alpha is moved away from its start first, so the later check shows that a click leaves
        // opacity alone.
        if (!alpha.isEmpty()) f_.Spin(qPrintable(alpha))->SetValue(77);
        const auto renders = f_.RenderSpy();

        // The left edge of a strip is pure red, which gives spin values 255, 0 and 0.
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(0, image->height() / 2));
        QCOMPARE(renders->count(), leftEndRenders);
        QCOMPARE(f_.Spin(qPrintable(spins[0]))->Value(), 255);
        QCOMPARE(f_.Spin(qPrintable(spins[1]))->Value(), 0);
        QCOMPARE(f_.Spin(qPrintable(spins[2]))->Value(), 0);
        if (!alpha.isEmpty()) QCOMPARE(f_.Spin(qPrintable(alpha))->Value(), 77);

        // The same colour again renders nothing.
        QTest::mouseClick(image, Qt::RightButton, {}, QPoint(0, 1));
        QCOMPARE(renders->count(), leftEndRenders);

        // Two thirds across, on the bottom row. The expected colour is read from the strip's own
        // pixel, not computed.
        const QPoint middle(image->width() * 2 / 3, image->height() - 1);
        const QRgb colour = image->Picture().pixel(middle);
        QTest::mouseClick(image, Qt::LeftButton, {}, middle);
        QCOMPARE(f_.Spin(qPrintable(spins[0]))->Value(), qRed(colour));
        QCOMPARE(f_.Spin(qPrintable(spins[1]))->Value(), qGreen(colour));
        QCOMPARE(f_.Spin(qPrintable(spins[2]))->Value(), qBlue(colour));
    }

    // The colour button beside each group: the dialog starts from the group's
    // colour, offers the opacity only where the group has one, and its answer
    // sets the spin edits; the button shows the colour.
    void colourButtonSetsTheSpinEdits_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("spins");  // opacity (or empty), red, green, blue
        QTest::addColumn<bool>("withAlpha");
        QTest::newRow("border") << "BtnBorderColour"
                                << QStringList{"UDBorderAlpha", "UDBorderRed", "UDBorderGreen",
                                               "UDBorderBlue"}
                                << true;
        QTest::newRow("inner") << "BtnInnerColour"
                               << QStringList{"UDInnerAlpha", "UDInnerRed", "UDInnerGreen",
                                              "UDInnerBlue"}
                               << true;
        QTest::newRow("background")
            << "BtnFonColour" << QStringList{QString(), "SpinEdit2", "SpinEdit3", "SpinEdit4"}
            << false;
    }
    void colourButtonSetsTheSpinEdits() {
        QFETCH(QString, button);
        QFETCH(QStringList, spins);
        QFETCH(bool, withAlpha);
        const auto spin = [&](int channel) { return f_.Spin(qPrintable(spins[channel])); };
        // Opacity, red, green and blue. Opacity is only set for groups that have it, so the
        // background starts with channel 1.
        const QList<int> start{90, 11, 22, 33};
        for (int channel = withAlpha ? 0 : 1; channel < 4; ++channel)
            spin(channel)->SetValue(start[channel]);
        auto* colourButton = f_.Child<QToolButton>(qPrintable(button));

        // Cancelled: nothing changes, nothing is drawn.
        f_.dialogs->colourAnswers.enqueue(std::nullopt);
        const auto renders = f_.RenderSpy();
        // The request count and the unexpected-dialog count are read as baselines, because the
        // window may already have asked for dialogs.
        const qsizetype asked = f_.dialogs->colourRequests.size();
        const int unexpected = f_.dialogs->unexpected;
        colourButton->click();
        QCOMPARE(renders->count(), 0);
        QCOMPARE(f_.dialogs->colourRequests.size(), asked + 1);
        const auto& request = f_.dialogs->colourRequests.last();
        QCOMPARE(request.withAlpha, withAlpha);
        // The background has no opacity, so its initial colour is opaque (255) whatever alpha was
        // stored.
        QCOMPARE(request.initial, QColor(11, 22, 33, withAlpha ? 90 : 255));
        QVERIFY(!request.title.isEmpty());

        const QColor chosen(200, 150, 100, 60);
        f_.dialogs->colourAnswers.enqueue(chosen);
        colourButton->click();
        QVERIFY(renders->count() > 0);
        QCOMPARE(spin(1)->Value(), 200);
        QCOMPARE(spin(2)->Value(), 150);
        QCOMPARE(spin(3)->Value(), 100);
        if (withAlpha) QCOMPARE(spin(0)->Value(), 60);
        // No dialog outside the queued colour answers was opened.
        QCOMPARE(f_.dialogs->unexpected, unexpected);

        // The button shows the group's colour over white, framed.
        QImage expected(colourButton->iconSize(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        // A group with opacity is blended over white. The background ignores the chosen alpha and
        // is painted as its opaque RGB.
        QPainter(&expected).fillRect(expected.rect(), withAlpha ? chosen : QColor(chosen.rgb()));
        const QImage shown = colourButton->icon().pixmap(colourButton->iconSize()).toImage();
        const QPoint centre(shown.width() / 2, shown.height() / 2);
        // Only the centre pixel is compared, because the frame covers the edges of the icon.
        QCOMPARE(QColor(shown.pixel(centre)), QColor(expected.pixel(centre)));
    }

    // The dialog's colour draws as the same colour typed into the spin edits.
    void dialogColourDrawsAsTypedColour() {
        f_.dialogs->colourAnswers.enqueue(QColor(10, 200, 30, 128));
        f_.Child<QToolButton>("BtnInnerColour")->click();
        const QImage viaDialog = f_.window->ViewPicture();
        const marquetta::ARGB inner = f_.window->Style().InnerColor;
        // The dialog answer is stored with its alpha, 128, and its RGB unchanged.
        QCOMPARE(inner, marquetta::MakeArgb(128, 10, 200, 30));

        // Going to 255 and back makes a real change, so the final render comes from the typed
        // values and not from the dialog's.
        f_.Spin("UDInnerAlpha")->SetValue(255);
        f_.Spin("UDInnerAlpha")->SetValue(128);
        QCOMPARE(f_.window->ViewPicture(), viaDialog);
    }
};

QTEST_MAIN(MainWindowPaletteTest)
#include "test_main_window_palette.moc"
