/*
 * Draws into white QImage pictures through TGPGraphics and checks the pixels, and measures
 * TGPGraphicsPath bounds, to test world transforms, drawing images at a point, bounds widened by a
 * pen, and string paths laid out with or without wrapping. Each drawing test keeps its graphics
 * object in an inner scope, so the object is gone before any pixel is read. With smoothing off,
 * the 10 × 10 box from fillBox covers exactly 100 non-white pixels. Bounds are read through
 * boundsOf, which turns a failed GetBounds into an empty rectangle. Bad arguments are checked both
 * by the returned status and by LastStatus.
 */
#include <QFontDatabase>
#include <QtTest>

#include "core/gdip/gdip_brush.h"
#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_handles.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_text.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// RGB32 has no alpha, so each pixel compares directly with opaque colours, and any pixel that is
// not white counts as drawn.
QImage whitePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

const QRgb kRed = qRgb(255, 0, 0);

// Fills a 10 × 10 box at (10, 10) of the path's coordinates in red.
void fillBox(TGPGraphics& graphics) {
    TGPGraphicsPath path(FillModeAlternate);
    // The rectangle goes straight into the QPainterPath behind the handle, and the brush is opaque
    // red, so a covered pixel equals kRed.
    path.Handle()->path.addRect(10, 10, 10, 10);
    TGPSolidBrush red(MakeArgb(255, 255, 0, 0));
    graphics.FillPathInterior(&red, &path);
}

// A status other than Ok gives a null QRectF, so a failure and an empty path both compare as
// empty.
QRectF boundsOf(TGPGraphicsPath& path, const TGPPen* pen) {
    GpRectF bounds;
    if (path.GetBounds(&bounds, pen) != Ok) return {};
    return {bounds.X, bounds.Y, bounds.Width, bounds.Height};
}

}  // namespace

class TestGdipTransformsAndBounds : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Stops the run early when the family used by noWrapKeepsOneLine is missing.
    void initTestCase() { QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))); }

    // Prepended, a translation acts before the transform already set;
    // appended, after it.
    void translationOrder_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QPoint>("lands");
        // Moved by (30, 0) then turned 90°: (40..50, 10..20) lands at (-20..-10, 40..50),
        // off the picture; turned then moved: (-20..-10, 10..20) + (30, 0) = (10..20, 10..20).
        QTest::newRow("prepend") << int(MatrixOrderPrepend) << QPoint(-1, -1);
        QTest::newRow("append") << int(MatrixOrderAppend) << QPoint(15, 15);
    }
    void translationOrder() {
        QFETCH(int, order);
        QFETCH(QPoint, lands);
        QImage picture = whitePicture(60, 60);
        {
            TGPGraphics graphics(&picture);
            graphics.SetSmoothingMode(SmoothingModeNone);
            // The rotation is set first, so the order argument alone decides whether the
            // translation acts before or after it.
            QCOMPARE(graphics.RotateWorldTransform(90, MatrixOrderPrepend), Ok);
            QCOMPARE(graphics.TranslateWorldTransform(30, 0, static_cast<MatrixOrder>(order)), Ok);
            fillBox(graphics);
        }
        // A negative x in lands marks the prepend row, where the box falls off the picture and
        // nothing is drawn.
        if (lands.x() < 0) {
            QCOMPARE(testutils::countPixelsNot(picture, qRgb(255, 255, 255)), 0);
        } else {
            QCOMPARE(picture.pixel(lands), kRed);
            // With smoothing off, the box covers 10 × 10 = 100 pixels and no edge pixel is
            // blended.
            QCOMPARE(testutils::countPixelsNot(picture, qRgb(255, 255, 255)), 100);
        }
    }

    void resetReturnsToPictureCoordinates() {
        QImage picture = whitePicture(40, 40);
        {
            TGPGraphics graphics(&picture);
            graphics.SetSmoothingMode(SmoothingModeNone);
            graphics.RotateWorldTransform(33, MatrixOrderPrepend);
            graphics.TranslateWorldTransform(-7, 5, MatrixOrderAppend);
            // Both the rotation and the translation are dropped, so the box lands at (10..19,
            // 10..19) as if no transform had been set.
            QCOMPARE(graphics.ResetWorldTransform(), Ok);
            fillBox(graphics);
        }
        QCOMPARE(picture.pixel(10, 10), kRed);
        QCOMPARE(picture.pixel(19, 19), kRed);
        QCOMPARE(testutils::countPixelsNot(picture, qRgb(255, 255, 255)), 100);
    }

    void badTranslationsFail() {
        QImage picture = whitePicture(10, 10);
        TGPGraphics graphics(&picture);
        // A NaN offset and an order value of 5 are each refused; LastStatus then holds the last of
        // these failures.
        QCOMPARE(graphics.TranslateWorldTransform(qQNaN(), 0, MatrixOrderPrepend),
                 InvalidParameter);
        QCOMPARE(graphics.TranslateWorldTransform(1, 1, static_cast<MatrixOrder>(5)),
                 InvalidParameter);
        QCOMPARE(graphics.LastStatus(), InvalidParameter);
        // A graphics object made without a picture fails both calls with InvalidParameter.
        TGPGraphics none(nullptr);
        QCOMPARE(none.ResetWorldTransform(), InvalidParameter);
        QCOMPARE(none.DrawImageI(nullptr, 0, 0), InvalidParameter);
    }

    // An image drawn at a point keeps its size and its pixels, blended over
    // the picture by its opacity.
    void imageDrawnAtAPoint() {
        QImage stamp(3, 2, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        stamp.setPixel(0, 0, qRgba(0, 0, 255, 255));
        // Half-transparent red, stored premultiplied to match the stamp's format.
        stamp.setPixel(2, 1, qPremultiply(qRgba(255, 0, 0, 128)));
        const TGPImage image(stamp);
        QImage picture = whitePicture(10, 10);
        {
            TGPGraphics graphics(&picture);
            QCOMPARE(graphics.DrawImageI(&image, 4, 7), Ok);
            // Placed at (9, -1), the stamp spans x 9..11 and y -1..0; only its transparent pixel
            // (0, 1) falls inside, at (9, 0).
            QCOMPARE(graphics.DrawImageI(&image, 9, -1), Ok);
        }
        QCOMPARE(picture.pixel(4, 7), qRgb(0, 0, 255));
        // Over white, red stays 255 and green becomes 255 × (1 − 128/255) ≈ 127, with one step
        // allowed for rounding.
        QCOMPARE(qRed(picture.pixel(6, 8)), 255);
        QVERIFY(std::abs(qGreen(picture.pixel(6, 8)) - 127) <= 1);
        QCOMPARE(picture.pixel(9, 0), qRgb(255, 255, 255));  // its corner lies above the picture
        // The two pixels are the blue one and the half-red one from the first draw.
        QCOMPARE(testutils::countPixelsNot(picture, qRgb(255, 255, 255)), 2);
    }

    void partOfAnImageDrawnAtAPoint() {
        QImage source(8, 8, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) source.setPixel(x, y, qRgba(x * 30, y * 30, 9, 255));
        }
        const TGPImage image(source);
        QImage picture = whitePicture(10, 10);
        {
            TGPGraphics graphics(&picture);
            // Draws the 2 × 3 part of the source whose corner is at (3, 4) into the picture at (1,
            // 2), so six pixels change. Picture (1, 2) shows source (3, 4) = (90, 120, 9), and
            // picture (2, 4) shows source (4, 6) = (120, 180, 9).
            QCOMPARE(graphics.DrawImagePointRectI(&image, 1, 2, 3, 4, 2, 3), Ok);
            // A negative width is refused and draws nothing, which the count of six confirms.
            QCOMPARE(graphics.DrawImagePointRectI(&image, 1, 2, 0, 0, -1, 3), InvalidParameter);
        }
        QCOMPARE(testutils::countPixelsNot(picture, qRgb(255, 255, 255)), 6);
        QCOMPARE(picture.pixel(1, 2), qRgb(90, 120, 9));
        QCOMPARE(picture.pixel(2, 4), qRgb(120, 180, 9));
    }

    // The bounds hold the path as the pen draws it: half the width outside a
    // straight edge, further at a mitred corner.
    void boundsWithAPen_data() {
        QTest::addColumn<float>("width");
        QTest::addColumn<QRectF>("bounds");
        QTest::newRow("no pen") << -1.0f << QRectF(10, 20, 30, 40);
        // A 6-pixel pen adds 3 on every side: the corner moves to (10 − 3, 20 − 3) and the size
        // grows to 30 + 6 by 40 + 6.
        QTest::newRow("6 pixels") << 6.0f << QRectF(7, 17, 36, 46);
        // A zero width draws a hairline one pixel wide.
        QTest::newRow("hairline") << 0.0f << QRectF(9.5, 19.5, 31, 41);
    }
    void boundsWithAPen() {
        QFETCH(float, width);
        QFETCH(QRectF, bounds);
        TGPGraphicsPath path(FillModeAlternate);
        path.Handle()->path.addRect(10, 20, 30, 40);
        // A width of -1 marks the row with no pen. The pen is still made, with its width clamped
        // to zero, but it is not passed.
        TGPPen pen(MakeArgb(255, 0, 0, 0), std::max(width, 0.0f));
        QCOMPARE(boundsOf(path, width < 0 ? nullptr : &pen), bounds);
    }

    void sharpCornersReachFurther() {
        TGPGraphicsPath path(FillModeAlternate);
        QPainterPath& spike = path.Handle()->path;
        spike.moveTo(0, 100);
        spike.lineTo(10, 0);
        spike.lineTo(20, 100);
        spike.closeSubpath();
        TGPPen pen(MakeArgb(255, 0, 0, 0), 4);
        const QRectF bounds = boundsOf(path, &pen);
        // The tip at (10, 0) is so narrow that the mitred join reaches well above the −2 that half
        // the pen width alone would give.
        QVERIFY2(bounds.top() < -2.0, qPrintable(QString::number(bounds.top())));
    }

    void emptyPathAndBadArguments() {
        TGPGraphicsPath path(FillModeAlternate);
        TGPPen pen(MakeArgb(255, 0, 0, 0), 4);
        // An empty path measures as empty even with a wide pen.
        QVERIFY(boundsOf(path, &pen).isEmpty());
        QCOMPARE(path.GetBounds(nullptr, &pen), InvalidParameter);
        // A negative pen width makes GetBounds fail, and the path's LastStatus keeps that failure.
        TGPPen broken(MakeArgb(255, 0, 0, 0), -3);
        GpRectF bounds;
        QCOMPARE(path.GetBounds(&bounds, &broken), InvalidParameter);
        QCOMPARE(path.LastStatus(), InvalidParameter);
    }

    // Without wrapping, a line longer than the rectangle stays one line,
    // still aligned in the rectangle.
    void noWrapKeepsOneLine_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("wrapping") << 0 << false;
        QTest::newRow("no wrap") << int(StringFormatFlagsNoWrap) << true;
    }
    void noWrapKeepsOneLine() {
        QFETCH(int, flags);
        QFETCH(bool, oneLine);
        TGPFontFamily family(QStringLiteral("DejaVu Sans"));
        // Flags of 0 let the text wrap inside the 120-wide box; StringFormatFlagsNoWrap keeps all
        // four words on one line.
        TGPStringFormat format(flags, LANG_NEUTRAL);
        format.SetAlign(StringAlignmentCenter);
        TGPGraphicsPath path(FillModeAlternate);
        QCOMPARE(path.AddPathString(QStringLiteral("one two three four"), -1, &family,
                                    FontStyleRegular, 20, GpRect{0, 0, 120, 400}, &format),
                 Ok);
        const QRectF bounds = boundsOf(path, nullptr);
        // Wrapped, the words take several lines within 120. Unwrapped, a single line stays under
        // 30 high but runs wider than 120.
        QCOMPARE(bounds.height() < 30, oneLine);
        QCOMPARE(bounds.width() > 120, oneLine);
        // Centred in the rectangle either way.
        QVERIFY(std::abs(bounds.center().x() - 60) < 3);
    }
};

QTEST_MAIN(TestGdipTransformsAndBounds)
#include "test_gdip_transforms_and_bounds.moc"
